#pragma once

#include <array>
#include <cstdint>
#include <string>

// The arithmetic of a 16-bit PCM copy of a recording.

// The data a canonical 44-byte header can describe: its RIFF size field counts 36 more bytes.
constexpr std::uint64_t kMaxCanonicalDataBytes = 0xFFFFFFFFull - 36;

// A decoded sample (full scale -1 to 1, as 16-bit value / 32768) as a 16-bit sample: rounded to
// the nearest value, halves away from zero, no dither; clipped; not-a-number is silence.
std::int16_t ToPcm16(double sample);

// The copy keeps one or two channels; more are mixed down to two.
int CopyChannelCount(int sourceChannels);

// One sample frame of `channels` values into CopyChannelCount(channels) values. Past two, the
// first two channels stay left and right and every further one goes to both sides, each side
// the mean of what it takes.
void MixFrame(const double* frame, int channels, double* out);

// The canonical header of a 16-bit PCM WAVE file.
std::array<std::uint8_t, 44> CanonicalWaveHeader(int channels, std::uint32_t sampleRate,
                                                 std::uint32_t dataBytes);

// The copy's file name: the source's whole file name (every dot kept) and ".pelko.wav".
std::string ConvertedCopyName(const std::string& sourceFileName);
