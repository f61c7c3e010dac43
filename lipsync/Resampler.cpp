#include "Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AutoKey.h"

namespace lipsync {

namespace {

float SampleAt(const ClipAudio& audio, std::size_t frame, int channel) {
  const std::size_t bytesPerSample = audio.bitsPerSample == 8 ? 1 : 2;
  const std::size_t at =
      (frame * static_cast<std::size_t>(audio.channels) + static_cast<std::size_t>(channel)) *
      bytesPerSample;
  if (at + bytesPerSample > audio.bytes) return 0.0f;
  if (bytesPerSample == 1) return (static_cast<float>(audio.data[at]) - 128.0f) / 128.0f;
  const auto value = static_cast<std::int16_t>(audio.data[at] | audio.data[at + 1] << 8);
  return static_cast<float>(value) / 32768.0f;
}

}  // namespace

short RoundedSample(float v) {
  // Half away from zero, as lround, without its call: v +- 0.5 is exact in a double.
  const double d = v;
  if (!(d == d)) return 0;
  return static_cast<short>(static_cast<long>(d >= 0 ? d + 0.5 : d - 0.5));
}

bool ResampleTo16kMono(const ClipAudio& audio, std::size_t first, std::size_t end,
                       std::vector<short>& out, const std::function<bool(double)>& step) {
  out.clear();
  if (end <= first || audio.sampleRate <= 0 || audio.channels <= 0) return true;
  const double ratio = 16000.0 / audio.sampleRate;
  int error = 0;
  const std::unique_ptr<SRC_STATE, SRC_STATE* (*)(SRC_STATE*)> state(
      src_new(SRC_SINC_FASTEST, 1, &error), src_delete);
  if (!state) return false;
  out.reserve(static_cast<std::size_t>(static_cast<double>(end - first) * ratio) + 16);
  // Blocks keep the float copies small for a long recording.
  constexpr std::size_t kBlock = 16384;
  std::vector<float> in(kBlock);
  std::vector<float> converted(static_cast<std::size_t>(kBlock * ratio) + 64);
  for (std::size_t at = first; at < end || at == first;) {
    const std::size_t n = std::min(kBlock, end - at);
    if (audio.channels == 1 && audio.bitsPerSample != 8 && (at + n) * 2 <= audio.bytes) {
      // 16-bit mono wholly inside the clip, as SampleAt reads it (0 + v / 32768, over 1 channel).
      const unsigned char* bytes = audio.data + at * 2;
      for (std::size_t i = 0; i < n; ++i) {
        const auto value = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        in[i] = static_cast<float>(value) / 32768.0f;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < audio.channels; ++c) sum += SampleAt(audio, at + i, c);
        in[i] = sum / static_cast<float>(audio.channels);
      }
    }
    at += n;
    const bool last = at >= end;
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(n);
    data.src_ratio = ratio;
    data.end_of_input = last ? 1 : 0;
    // The converter may hold back input; feed it until it has taken the whole block.
    while (true) {
      data.data_out = converted.data();
      data.output_frames = static_cast<long>(converted.size());
      if (src_process(state.get(), &data) != 0) return false;
      for (long i = 0; i < data.output_frames_gen; ++i) {
        const float v =
            std::clamp(converted[static_cast<std::size_t>(i)] * 32767.0f, -32768.0f, 32767.0f);
        out.push_back(RoundedSample(v));
      }
      data.data_in += data.input_frames_used;
      data.input_frames -= data.input_frames_used;
      if (data.input_frames == 0 && (!last || data.output_frames_gen == 0)) break;
    }
    if (last) break;
    if (!step(static_cast<double>(at - first) / static_cast<double>(end - first))) return false;
  }
  return true;
}

}  // namespace lipsync
