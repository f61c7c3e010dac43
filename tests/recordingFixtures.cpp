#include "recordingFixtures.h"

#include <sndfile.h>

#include <cstring>

#include "testFiles.h"

std::string RiffWave(const std::vector<RiffChunk>& chunks) {
  std::string body = "WAVE";
  for (const RiffChunk& chunk : chunks) {
    body += chunk.id;
    AppendLe32(body, static_cast<std::uint32_t>(chunk.body.size()));
    body += chunk.body;
    if (chunk.body.size() % 2 != 0) body.push_back('\0');
  }
  std::string file = "RIFF";
  AppendLe32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::string FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                    std::uint16_t bits, bool extensible) {
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  std::string s;
  AppendLe16(s, extensible ? 0xFFFE : tag);
  AppendLe16(s, channels);
  AppendLe32(s, rate);
  AppendLe32(s, rate * align);
  AppendLe16(s, align);
  AppendLe16(s, bits);
  if (!extensible) {
    if (tag != 1) AppendLe16(s, 0);
    return s;
  }
  AppendLe16(s, 22);
  AppendLe16(s, bits);                                         // valid bits
  AppendLe32(s, channels == 1 ? 0x4u : (1u << channels) - 1);  // speaker positions
  // KSDATAFORMAT_SUBTYPE_PCM or _IEEE_FLOAT: the tag, then the fixed GUID tail.
  AppendLe32(s, tag);
  const unsigned char tail[] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  s.append(reinterpret_cast<const char*>(tail), sizeof tail);
  return s;
}

std::string Int16Bytes(const std::vector<std::int16_t>& samples) {
  std::string s;
  for (std::int16_t v : samples) AppendLe16(s, static_cast<std::uint16_t>(v));
  return s;
}

std::string Int24Bytes(const std::vector<std::int32_t>& samples) {
  std::string s;
  for (std::int32_t v : samples) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 3; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  return s;
}

std::string Int32Bytes(const std::vector<std::int32_t>& samples) {
  std::string s;
  for (std::int32_t v : samples) AppendLe32(s, static_cast<std::uint32_t>(v));
  return s;
}

std::string Uint8Bytes(const std::vector<std::uint8_t>& samples) {
  return std::string(samples.begin(), samples.end());
}

std::string Float32Bytes(const std::vector<float>& samples) {
  std::string s;
  for (float v : samples) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    AppendLe32(s, bits);
  }
  return s;
}

std::string InfoListBody() {
  std::string s = "INFOISFT";
  const std::string encoder = "Lavf59.27.100";  // odd length with its terminator: padded
  AppendLe32(s, static_cast<std::uint32_t>(encoder.size() + 1));
  s += encoder;
  s.push_back('\0');
  return s;
}

bool WriteEncoded(const std::string& path, const std::string& format, int channels, int rate,
                  const std::vector<std::int16_t>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  if (format == "flac") info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (format == "aiff") info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  if (format == "ogg") info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  if (format == "opus") info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  if (format == "mp3") info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  const bool whole = sf_writef_short(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && whole;
}

std::vector<std::int16_t> CanonicalSamples(const std::string& bytes) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[i]);
    const auto hi = static_cast<unsigned char>(bytes[i + 1]);
    samples.push_back(static_cast<std::int16_t>(lo | hi << 8));
  }
  return samples;
}
