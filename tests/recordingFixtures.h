#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Recordings of the layouts real tools write, built byte by byte.

// One RIFF chunk; odd sizes are padded as the format asks.
struct RiffChunk {
  std::string id;
  std::string body;
};
std::string RiffWave(const std::vector<RiffChunk>& chunks);

// A "fmt " chunk body: PCM (tag 1), float (tag 3), or WAVE_FORMAT_EXTENSIBLE with the PCM
// subformat when `extensible`.
std::string FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                    std::uint16_t bits, bool extensible = false);

// Little-endian sample bytes.
std::string Int16Bytes(const std::vector<std::int16_t>& samples);
std::string Int24Bytes(const std::vector<std::int32_t>& samples);
std::string Int32Bytes(const std::vector<std::int32_t>& samples);
std::string Uint8Bytes(const std::vector<std::uint8_t>& samples);
std::string Float32Bytes(const std::vector<float>& samples);

// An INFO list like the one ffmpeg adds ("ISFT" with the encoder's name).
std::string InfoListBody();

// Writes 16-bit samples in a container the decoder library knows: true when written. `format`
// is "flac", "aiff", "ogg" (Vorbis), "opus" or "mp3".
bool WriteEncoded(const std::string& path, const std::string& format, int channels, int rate,
                  const std::vector<std::int16_t>& samples);

// The 16-bit samples of a canonical WAVE file's data (after its 44-byte header).
std::vector<std::int16_t> CanonicalSamples(const std::string& bytes);
