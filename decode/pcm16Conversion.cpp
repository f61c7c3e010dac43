#include "pcm16Conversion.h"

#include <cmath>

std::int16_t ToPcm16(double sample) {
  if (std::isnan(sample)) return 0;
  const double scaled = sample * 32768.0;
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<std::int16_t>(std::lround(scaled));
}

int CopyChannelCount(int sourceChannels) {
  return sourceChannels > 2 ? 2 : sourceChannels;
}

void MixFrame(const double* frame, int channels, double* out) {
  if (channels <= 2) {
    for (int c = 0; c < channels; ++c) out[c] = frame[c];
    return;
  }
  double shared = 0.0;
  for (int c = 2; c < channels; ++c) shared += frame[c];
  const double parts = channels - 1;
  out[0] = (frame[0] + shared) / parts;
  out[1] = (frame[1] + shared) / parts;
}

namespace {

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutId(std::uint8_t* p, const char* id) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(id[i]);
}

}  // namespace

std::array<std::uint8_t, 44> CanonicalWaveHeader(int channels, std::uint32_t sampleRate,
                                                 std::uint32_t dataBytes) {
  const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
  std::array<std::uint8_t, 44> h{};
  PutId(&h[0], "RIFF");
  Put32(&h[4], dataBytes + 36);
  PutId(&h[8], "WAVE");
  PutId(&h[12], "fmt ");
  Put32(&h[16], 16);
  Put16(&h[20], 1);
  Put16(&h[22], static_cast<std::uint16_t>(channels));
  Put32(&h[24], sampleRate);
  Put32(&h[28], sampleRate * blockAlign);
  Put16(&h[32], blockAlign);
  Put16(&h[34], 16);
  PutId(&h[36], "data");
  Put32(&h[40], dataBytes);
  return h;
}

std::string ConvertedCopyName(const std::string& sourceFileName) {
  return sourceFileName + ".pelko.wav";
}
