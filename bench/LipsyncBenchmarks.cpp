// The auto-key's CPU per second of audio, against the resampling it starts with: a short
// recording aligned whole, and one of about 40 s split into utterances. The resampling itself
// at the common rates, against libsamplerate's and a plain copy of the samples. Its hot loops
// against their plain forms: a frame's best densities, the sums that move the model's means, and
// the phone edges' posterior pass against its emissions alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AutoKey.h"
#include "Pelkowaves.h"
#include "Resampler.h"
#include "adaptation.h"
#include "densityScores.h"
#include "phonePosteriors.h"

namespace {

const char kText[] =
    "Peter painted a picture of a purple mountain. Bring me my map, the one with the big blue "
    "border. Every morning I buy bread and milk from the market.";

struct Speech {
  Pelkowaves clip;
  lipsync::ClipAudio audio;
  std::string text;
  double seconds = 0;
  bool ok = false;
};

// The clip is loaded in place: the audio points into its samples.
void MakeSpeech(Speech& s, const std::string& text, const char* file) {
  s.text = text;
  const std::string path = (std::filesystem::temp_directory_path() / file).string();
  const std::string command =
      std::string("espeak-ng -v en-us -w \"") + path + "\" \"" + text + "\"";
  if (std::system(command.c_str()) != 0 || s.clip.Load(path) != 0) return;
  s.audio = {s.clip.Data(), s.clip.DataLength(), static_cast<int>(s.clip.sampleRate),
             s.clip.channels, s.clip.bitsPerSample};
  s.seconds = static_cast<double>(s.clip.DataLength() / 2) / s.clip.sampleRate;
  s.ok = true;
}

// About ten seconds of espeak-ng speech, made once.
Speech& SpeechClip() {
  static Speech speech;
  static const bool made = (MakeSpeech(speech, kText, "pelko-bench-speech.wav"), true);
  (void)made;
  return speech;
}

// The sentences said `rounds` times over, as one recording.
void MakeRepeatedSpeech(Speech& s, int rounds, const char* file) {
  std::string text;
  for (int round = 0; round < rounds; ++round) text += std::string(round == 0 ? "" : " ") + kText;
  MakeSpeech(s, text, file);
}

// About 40 seconds, made once: long enough to be split at its pauses.
Speech& LongSpeechClip() {
  static Speech speech;
  static const bool made = (MakeRepeatedSpeech(speech, 5, "pelko-bench-long-speech.wav"), true);
  (void)made;
  return speech;
}

// Seconds of CPU per second of audio: the measured time over the audio of all iterations.
benchmark::Counter PerAudioSecond(double seconds) {
  return benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The auto-key as the program runs it, or at another level of adaptation to the speaker.
lipsync::AutoKeyResult KeyClip(const Speech& s, std::optional<lipsync::SpeakerAdaptation> adapt,
                               lipsync::AutoKeyProgress* progress = nullptr) {
  lipsync::AutoKeyOptions options;
  options.fps = 24;
  if (adapt) options.adaptToSpeaker = *adapt;
  options.endFrame = static_cast<int>(s.seconds * 24);
  const std::vector<std::string> names = {"rest", "AI", "E",   "O",  "U",
                                          "FV",   "L",  "MBP", "WQ", "etc"};
  const std::string map = std::string(PELKO_SHARE_DIR) + "/Phonemap.txt";
  return lipsync::AutoKey(s.audio, s.text, options, names, map, progress);
}

void RunAutoKey(benchmark::State& state, Speech& s,
                std::optional<lipsync::SpeakerAdaptation> adapt = std::nullopt) {
  if (!s.ok) {
    state.SkipWithError("no espeak-ng speech");
    return;
  }
  KeyClip(s, adapt);  // the one-time start
  for (auto _ : state) {
    const lipsync::AutoKeyResult r = KeyClip(s, adapt);
    benchmark::DoNotOptimize(r.keys.data());
  }
  state.counters["audio_s"] = s.seconds;
  state.counters["cpu_per_audio_s"] = PerAudioSecond(s.seconds);
}

void RunResampling(benchmark::State& state, Speech& s) {
  if (!s.ok) {
    state.SkipWithError("no espeak-ng speech");
    return;
  }
  std::vector<short> out;
  for (auto _ : state) {
    lipsync::ResampleTo16kMono(s.audio, 0, s.clip.DataLength() / 2, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_s"] = s.seconds;
  state.counters["cpu_per_audio_s"] = PerAudioSecond(s.seconds);
}

void BM_AutoKey(benchmark::State& state) {
  RunAutoKey(state, SpeechClip());
}

void BM_AutoKey_NotAdapted(benchmark::State& state) {
  RunAutoKey(state, SpeechClip(), lipsync::SpeakerAdaptation::None);
}

// The posteriors adapted but no utterance searched again: what the default's second search of
// drifted utterances is measured against.
void BM_AutoKey_AdaptedPosteriors(benchmark::State& state) {
  RunAutoKey(state, SpeechClip(), lipsync::SpeakerAdaptation::Posteriors);
}

void BM_AutoKey_AdaptedSearch(benchmark::State& state) {
  RunAutoKey(state, SpeechClip(), lipsync::SpeakerAdaptation::Search);
}

void BM_AutoKey_Baseline(benchmark::State& state) {
  RunResampling(state, SpeechClip());
}

void BM_AutoKeyLong(benchmark::State& state) {
  RunAutoKey(state, LongSpeechClip());
}

void BM_AutoKeyLong_AdaptedPosteriors(benchmark::State& state) {
  RunAutoKey(state, LongSpeechClip(), lipsync::SpeakerAdaptation::Posteriors);
}

void BM_AutoKeyLong_Baseline(benchmark::State& state) {
  RunResampling(state, LongSpeechClip());
}

// About ten minutes, made once: the longest recording the window must stay live through.
Speech& TenMinuteSpeechClip() {
  static Speech speech;
  static const bool made =
      (MakeRepeatedSpeech(speech, 70, "pelko-bench-ten-minute-speech.wav"), true);
  (void)made;
  return speech;
}

// The work's calls to its progress, timed: the longest wait between two reports (from the
// start to the first and from the last to the end included), and, once `cancelAfter` seconds
// have passed, how long the work takes to end after it first hears it is cancelled.
class TimedProgress : public lipsync::AutoKeyProgress {
 public:
  using Clock = std::chrono::steady_clock;
  explicit TimedProgress(double cancelAfter) : cancelAfter_(cancelAfter) {}
  void Report(double) override {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, Seconds(reported_, now));
    reported_ = now;
  }
  bool Cancelled() const override {
    const Clock::time_point now = Clock::now();
    if (Seconds(start_, now) < cancelAfter_) return false;
    if (!cancelledAt_) cancelledAt_ = now;
    return true;
  }
  void End() {
    ended_ = Clock::now();
    longest_ = std::max(longest_, Seconds(reported_, ended_));
  }
  double LongestWaitMs() const { return 1e3 * longest_; }
  double CancelMs() const { return cancelledAt_ ? 1e3 * Seconds(*cancelledAt_, ended_) : 0; }

 private:
  static double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }
  double cancelAfter_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point reported_ = start_;
  Clock::time_point ended_ = start_;
  double longest_ = 0;
  mutable std::optional<Clock::time_point> cancelledAt_;
};

// Ten minutes keyed whole: the longest the window's progress box waits for news (goal: under a
// second).
void BM_AutoKeyTenMinutesProgress(benchmark::State& state) {
  Speech& s = TenMinuteSpeechClip();
  if (!s.ok) {
    state.SkipWithError("no espeak-ng speech");
    return;
  }
  KeyClip(SpeechClip(), std::nullopt);  // the one-time start
  double longest = 0;
  for (auto _ : state) {
    TimedProgress progress(std::numeric_limits<double>::infinity());
    const lipsync::AutoKeyResult r = KeyClip(s, std::nullopt, &progress);
    progress.End();
    benchmark::DoNotOptimize(r.keys.data());
    longest = std::max(longest, progress.LongestWaitMs());
  }
  state.counters["audio_s"] = s.seconds;
  state.counters["longest_wait_ms"] = longest;
}

// Cancel at five points along the same ten minutes: the longest from the work first hearing of
// it to its end (goal: under half a second).
void BM_AutoKeyTenMinutesCancel(benchmark::State& state) {
  Speech& s = TenMinuteSpeechClip();
  if (!s.ok) {
    state.SkipWithError("no espeak-ng speech");
    return;
  }
  KeyClip(SpeechClip(), std::nullopt);
  double worst = 0;
  for (auto _ : state) {
    for (double after : {0.3, 0.9, 1.5, 2.1, 2.7}) {
      TimedProgress progress(after);
      const lipsync::AutoKeyResult r = KeyClip(s, std::nullopt, &progress);
      progress.End();
      if (r.code != lipsync::AutoKeyCode::Cancelled)
        state.SkipWithError("the work was not cancelled");
      worst = std::max(worst, progress.CancelMs());
    }
  }
  state.counters["cancel_ms"] = worst;
}

// The 40 s speech as a recording of `rate` Hz in stereo (each channel the speech, read at the
// nearest of its samples: the content matters little to the cost).
struct Recording {
  std::vector<unsigned char> bytes;
  lipsync::ClipAudio audio;
  std::size_t frames = 0;
};

Recording& LongRecording(int rate) {
  static std::vector<std::unique_ptr<Recording>> made;
  for (const auto& r : made) {
    if (r->audio.sampleRate == rate) return *r;
  }
  made.push_back(std::make_unique<Recording>());
  Recording& r = *made.back();
  const Speech& s = LongSpeechClip();
  if (!s.ok) return r;
  const int channels = rate == s.audio.sampleRate ? 1 : 2;
  const std::size_t source = s.clip.DataLength() / 2;
  r.frames = static_cast<std::size_t>(static_cast<double>(source) * rate / s.audio.sampleRate);
  for (std::size_t i = 0; i < r.frames; ++i) {
    const std::size_t at =
        std::min(source - 1, i * s.audio.sampleRate / static_cast<std::size_t>(rate));
    for (int c = 0; c < channels; ++c) {
      r.bytes.push_back(s.clip.Data()[2 * at]);
      r.bytes.push_back(s.clip.Data()[2 * at + 1]);
    }
  }
  r.audio = {r.bytes.data(), r.bytes.size(), rate, channels, 16};
  return r;
}

// Resampling the 40 s speech as a recording of range(0) Hz (22050 mono, the others stereo) to
// 16 kHz mono: the program's way, libsamplerate's, and a plain copy of the same samples.
void BM_Resample(benchmark::State& state) {
  const Recording& r = LongRecording(static_cast<int>(state.range(0)));
  std::vector<short> out;
  for (auto _ : state) {
    lipsync::ResampleTo16kMono(r.audio, 0, r.frames, out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Resample_Library(benchmark::State& state) {
  const Recording& r = LongRecording(static_cast<int>(state.range(0)));
  std::vector<short> out;
  for (auto _ : state) {
    lipsync::ResampleTo16kMonoByLibrary(r.audio, 0, r.frames, out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Resample_Baseline(benchmark::State& state) {
  const Recording& r = LongRecording(static_cast<int>(state.range(0)));
  std::vector<short> out;
  for (auto _ : state) {
    out.resize(r.bytes.size() / 2);
    std::memcpy(out.data(), r.bytes.data(), out.size() * 2);
    benchmark::DoNotOptimize(out.data());
  }
}

// A 20 s utterance of 200 phones, each phone within 25 frames of its 10 frames, as the widest
// of the phone edges' posterior passes asks; the emissions a made-up function of their place.
struct PosteriorChain {
  std::vector<lipsync::PhoneTransitions> phones;
  std::vector<int> from;
  std::vector<int> to;
  int frames = 2000;
  PosteriorChain() {
    lipsync::PhoneTransitions a;
    for (auto& row : a) row.fill(-std::numeric_limits<double>::infinity());
    for (std::size_t s = 0; s < 3; ++s) {
      a[s][s] = std::log(0.6);
      a[s][s + 1] = std::log(0.4);
    }
    for (int i = 0; i < 200; ++i) {
      phones.push_back(a);
      from.push_back(std::max(0, 10 * i - 25));
      to.push_back(std::min(frames, 10 * i + 35));
    }
  }
};

double ChainEmission(std::size_t phone, int state, int frame) {
  const int near = std::abs(static_cast<int>(phone) * 10 + state * 3 - frame);
  return -0.1 * static_cast<double>(near % 17);
}

void BM_PhoneStartPosteriors(benchmark::State& state) {
  const PosteriorChain c;
  for (auto _ : state) {
    const auto starts =
        lipsync::PhoneStartPosteriors(c.phones, c.from, c.to, c.frames, ChainEmission);
    benchmark::DoNotOptimize(starts.data());
  }
}

// The same chain's emissions alone, each asked for once: what the pass adds to them.
void BM_PhoneStartPosteriors_Baseline(benchmark::State& state) {
  const PosteriorChain c;
  const std::function<double(std::size_t, int, int)> emit = ChainEmission;
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < c.phones.size(); ++i) {
      for (int t = c.from[i]; t < c.to[i]; ++t) {
        for (int s = 0; s < 3; ++s) sum += emit(i, s, t);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

// One codebook of the model's shape: 3 streams of 13 values, 128 densities each, dim by dim.
struct Codebook {
  static constexpr std::size_t kDims = 13;
  static constexpr std::size_t kDensities = 128;
  std::vector<float> x, means, precisions, norms;
  Codebook() {
    std::mt19937 random(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> positive(0.1f, 2.0f);
    x.resize(3 * kDims);
    for (float& v : x) v = normal(random);
    for (std::size_t i = 0; i < 3 * kDims * kDensities; ++i) {
      means.push_back(normal(random));
      precisions.push_back(positive(random));
    }
    for (std::size_t i = 0; i < 3 * kDensities; ++i) norms.push_back(-5 * positive(random));
  }
};

void BM_AutoKeyDensities(benchmark::State& state) {
  const Codebook c;
  lipsync::DensityTop top;
  for (auto _ : state) {
    for (std::size_t s = 0; s < 3; ++s) {
      const std::size_t at = s * Codebook::kDims * Codebook::kDensities;
      lipsync::LikeliestDensities(c.x.data() + s * Codebook::kDims, Codebook::kDims,
                                  c.means.data() + at, c.precisions.data() + at,
                                  c.norms.data() + s * Codebook::kDensities, Codebook::kDensities,
                                  top);
      benchmark::DoNotOptimize(top);
    }
  }
}

// Each density scored on its own, then the best four picked.
void BM_AutoKeyDensities_Baseline(benchmark::State& state) {
  const Codebook c;
  std::vector<float> score(Codebook::kDensities);
  std::vector<int> order(Codebook::kDensities);
  for (auto _ : state) {
    for (std::size_t s = 0; s < 3; ++s) {
      const std::size_t at = s * Codebook::kDims * Codebook::kDensities;
      for (std::size_t k = 0; k < Codebook::kDensities; ++k) {
        float acc = c.norms[s * Codebook::kDensities + k];
        for (std::size_t i = 0; i < Codebook::kDims; ++i) {
          const float diff =
              c.x[s * Codebook::kDims + i] - c.means[at + i * Codebook::kDensities + k];
          acc -= diff * diff * c.precisions[at + i * Codebook::kDensities + k];
        }
        score[k] = acc;
      }
      std::iota(order.begin(), order.end(), 0);
      std::partial_sort(order.begin(), order.begin() + 4, order.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] > score[static_cast<std::size_t>(b)];
      });
      benchmark::DoNotOptimize(order.data());
    }
  }
}

// One stream's sums for moving its means, a Gaussian at a time.
void BM_AutoKeyTransformSums(benchmark::State& state) {
  const Codebook c;
  lipsync::MeanTransformStats stats(Codebook::kDims);
  const std::vector<double> sum(Codebook::kDims, 0.5);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t at = (k++ % Codebook::kDensities) * Codebook::kDims;
    stats.Add(c.means.data() + at, c.precisions.data() + at, 1.5, sum.data());
  }
  benchmark::DoNotOptimize(stats.Occupancy());
}

// The same sums row by row, a row's symmetric G by its upper triangle.
void BM_AutoKeyTransformSums_Baseline(benchmark::State& state) {
  const Codebook c;
  constexpr std::size_t n = Codebook::kDims + 1;
  std::vector<double> g(Codebook::kDims * n * n, 0), k(Codebook::kDims * n, 0), x(n, 1);
  const std::vector<double> sum(Codebook::kDims, 0.5);
  std::size_t d = 0;
  for (auto _ : state) {
    const std::size_t at = (d++ % Codebook::kDensities) * Codebook::kDims;
    for (std::size_t j = 0; j < Codebook::kDims; ++j) x[j + 1] = c.means[at + j];
    for (std::size_t i = 0; i < Codebook::kDims; ++i) {
      const double weight = 1.5 * c.precisions[at + i];
      const double target = sum[i] * c.precisions[at + i];
      for (std::size_t r = 0; r < n; ++r) {
        const double wr = weight * x[r];
        for (std::size_t col = r; col < n; ++col) g[(i * n + r) * n + col] += wr * x[col];
        k[i * n + r] += target * x[r];
      }
    }
    benchmark::DoNotOptimize(g.data());
  }
}

}  // namespace

BENCHMARK(BM_Resample)->Arg(22050)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Library)->Arg(22050)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Baseline)->Arg(22050)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneStartPosteriors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhoneStartPosteriors_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoKeyDensities);
BENCHMARK(BM_AutoKeyDensities_Baseline);
BENCHMARK(BM_AutoKeyTransformSums);
BENCHMARK(BM_AutoKeyTransformSums_Baseline);
BENCHMARK(BM_AutoKey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_NotAdapted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_AdaptedPosteriors)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_AdaptedSearch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_Baseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyLong)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyLong_AdaptedPosteriors)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyLong_Baseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyTenMinutesProgress)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AutoKeyTenMinutesCancel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
