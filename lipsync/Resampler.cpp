#include "Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>

#include "AutoKey.h"
#include "vectorClones.h"

namespace lipsync {

namespace {

constexpr int kOutRate = 16000;
constexpr int kMostRows = 640;
constexpr double kFlatHz = 5400;
constexpr double kCutHz = 6650;
constexpr double kStopHz = 7900;
constexpr double kStopDb = 80;
constexpr double kPi = std::numbers::pi;
constexpr int kLanes = 8;
// Blocks keep the float copies small for a long recording.
constexpr std::size_t kBlock = 16384;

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

// Frames [at, at + n) of the clip as mono floats in [-1, 1): the channels' mean, as SampleAt
// reads them (0 + each channel / 32768, over the channels).
void ReadMono(const ClipAudio& audio, std::size_t at, std::size_t n, float* in) {
  const auto channels = static_cast<std::size_t>(audio.channels);
  if (audio.bitsPerSample != 8 && (at + n) * channels * 2 <= audio.bytes) {
    // 16-bit frames wholly inside the clip.
    const unsigned char* bytes = audio.data + at * channels * 2;
    if (channels == 1) {
      for (std::size_t i = 0; i < n; ++i) {
        const auto value = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        in[i] = static_cast<float>(value) / 32768.0f;
      }
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      float sum = 0.0f;
      for (std::size_t c = 0; c < channels; ++c, bytes += 2) {
        sum += static_cast<float>(static_cast<std::int16_t>(bytes[0] | bytes[1] << 8)) / 32768.0f;
      }
      in[i] = sum / static_cast<float>(audio.channels);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < audio.channels; ++c) sum += SampleAt(audio, at + i, c);
    in[i] = sum / static_cast<float>(audio.channels);
  }
}

// Eight products summed in lanes, then the lanes in pairs: the same order in every build.
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

PELKO_VECTOR_CLONES
float DotProduct(const float* a, const float* b, std::size_t n) {
  Lanes sum{};
  for (std::size_t i = 0; i < n; i += kLanes) {
    Lanes x;
    Lanes y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    sum += x * y;
  }
  return ((sum[0] + sum[4]) + (sum[1] + sum[5])) + ((sum[2] + sum[6]) + (sum[3] + sum[7]));
}

// The filters designed so far, one per rate (a recording is keyed many times at one rate).
const PolyphaseLowPass& CachedLowPass(int rate) {
  static std::mutex guard;
  static std::map<int, std::unique_ptr<PolyphaseLowPass>> designed;
  const std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<PolyphaseLowPass>& f = designed[rate];
  if (!f) f = std::make_unique<PolyphaseLowPass>(DesignLowPass(rate));
  return *f;
}

}  // namespace

short RoundedSample(float v) {
  // Half away from zero, as lround, without its call: v +- 0.5 is exact in a double.
  const double d = v;
  if (!(d == d)) return 0;
  return static_cast<short>(static_cast<long>(d >= 0 ? d + 0.5 : d - 0.5));
}

bool ResampleTo16kMonoByLibrary(const ClipAudio& audio, std::size_t first, std::size_t end,
                                std::vector<short>& out, const std::function<bool(double)>& step) {
  out.clear();
  if (end <= first || audio.sampleRate <= 0 || audio.channels <= 0) return true;
  const double ratio = 16000.0 / audio.sampleRate;
  int error = 0;
  const std::unique_ptr<SRC_STATE, SRC_STATE* (*)(SRC_STATE*)> state(
      src_new(SRC_SINC_FASTEST, 1, &error), src_delete);
  if (!state) return false;
  out.reserve(static_cast<std::size_t>(static_cast<double>(end - first) * ratio) + 16);
  std::vector<float> in(kBlock);
  std::vector<float> converted(static_cast<std::size_t>(kBlock * ratio) + 64);
  for (std::size_t at = first; at < end || at == first;) {
    const std::size_t n = std::min(kBlock, end - at);
    ReadMono(audio, at, n, in.data());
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

PolyphaseLowPass DesignLowPass(int rate) {
  PolyphaseLowPass f;
  if (rate <= kOutRate) return f;
  const int common = std::gcd(rate, kOutRate);
  if (kOutRate / common > kMostRows) return f;
  f.up = kOutRate / common;
  f.down = rate / common;
  // Kaiser's estimates of the window's length and shape for the attenuation over the band
  // from the flat edge to the stop edge.
  const double transition = 2.0 * kPi * (kStopHz - kFlatHz) / rate;
  const double length = (kStopDb - 8.0) / (2.285 * transition) + 1.0;
  const double beta = 0.1102 * (kStopDb - 8.7);
  f.halfTaps = static_cast<int>(std::ceil(length / 2.0));
  f.width = (2 * f.halfTaps + kLanes - 1) / kLanes * kLanes;
  f.taps.assign(static_cast<std::size_t>(f.up) * static_cast<std::size_t>(f.width), 0.0f);
  const double cut = kCutHz / rate;  // cycles per input sample
  const double reach = f.halfTaps;
  for (int p = 0; p < f.up; ++p) {
    // Row p's output lies p / up after input sample q; tap j reads sample q - halfTaps + 1 + j.
    const double fraction = static_cast<double>(p) / f.up;
    std::vector<double> row(static_cast<std::size_t>(2 * f.halfTaps));
    double sum = 0.0;
    for (int j = 0; j < 2 * f.halfTaps; ++j) {
      const double t = fraction + f.halfTaps - 1 - j;
      const double x = 2.0 * cut * t;
      const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
      const double edge = t / reach;
      const double window = std::abs(edge) >= 1.0
                                ? 0.0
                                : std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - edge * edge)) /
                                      std::cyl_bessel_i(0.0, beta);
      row[static_cast<std::size_t>(j)] = sinc * window;
      sum += row[static_cast<std::size_t>(j)];
    }
    float* taps = f.taps.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(f.width);
    for (std::size_t j = 0; j < row.size(); ++j) taps[j] = static_cast<float>(row[j] / sum);
  }
  return f;
}

bool ResampleTo16kMono(const ClipAudio& audio, std::size_t first, std::size_t end,
                       std::vector<short>& out, const std::function<bool(double)>& step) {
  if (end <= first || audio.sampleRate <= 0 || audio.channels <= 0) {
    out.clear();
    return true;
  }
  const PolyphaseLowPass& filter = CachedLowPass(audio.sampleRate);
  if (filter.taps.empty()) return ResampleTo16kMonoByLibrary(audio, first, end, out, step);
  out.clear();
  const std::size_t count = end - first;
  const auto up = static_cast<std::uint64_t>(filter.up);
  const auto down = static_cast<std::uint64_t>(filter.down);
  const auto width = static_cast<std::size_t>(filter.width);
  const auto back = static_cast<std::int64_t>(filter.halfTaps - 1);
  // As many as the library gives (it may give one fewer where the ratio falls exactly).
  const std::size_t outputs = static_cast<std::size_t>(count * up / down);
  out.reserve(outputs);
  // The input from `origin` on (before the clip's range and after it, silence).
  std::vector<float> input(static_cast<std::size_t>(back), 0.0f);
  std::int64_t origin = -back;
  std::size_t at = first;
  std::size_t n = 0;
  bool padded = false;
  while (n < outputs) {
    const std::size_t old = input.size();
    if (at < end) {
      const std::size_t m = std::min(kBlock, end - at);
      input.resize(old + m);
      ReadMono(audio, at, m, input.data() + old);
      at += m;
    } else if (!padded) {
      input.resize(old + width, 0.0f);
      padded = true;
    } else {
      return false;
    }
    const std::int64_t available = origin + static_cast<std::int64_t>(input.size());
    for (; n < outputs; ++n) {
      const std::uint64_t position = n * down;
      const std::int64_t from = static_cast<std::int64_t>(position / up) - back;
      if (from + static_cast<std::int64_t>(width) > available) break;
      const float y = DotProduct(filter.taps.data() + (position % up) * width,
                                 input.data() + (from - origin), width);
      out.push_back(RoundedSample(std::clamp(y * 32767.0f, -32768.0f, 32767.0f)));
    }
    // Keep what the next output still reads.
    const std::int64_t next = static_cast<std::int64_t>(n * down / up) - back;
    const auto drop = static_cast<std::size_t>(
        std::clamp<std::int64_t>(next - origin, 0, static_cast<std::int64_t>(input.size())));
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(drop));
    origin += static_cast<std::int64_t>(drop);
    if (at < end && !step(static_cast<double>(at - first) / static_cast<double>(count))) {
      return false;
    }
  }
  return true;
}

}  // namespace lipsync
