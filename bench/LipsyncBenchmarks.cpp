// The auto-key's CPU per second of audio, against the resampling it starts with.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AutoKey.h"
#include "Pelkowaves.h"
#include "Resampler.h"

namespace {

const char kText[] =
    "Peter painted a picture of a purple mountain. Bring me my map, the one with the big blue "
    "border. Every morning I buy bread and milk from the market.";

struct Speech {
  Pelkowaves clip;
  lipsync::ClipAudio audio;
  double seconds = 0;
  bool ok = false;
};

// About ten seconds of espeak-ng speech, made once.
Speech& SpeechClip() {
  static Speech speech = [] {
    Speech s;
    const std::string path =
        (std::filesystem::temp_directory_path() / "pelko-bench-speech.wav").string();
    const std::string command =
        std::string("espeak-ng -v en-us -w \"") + path + "\" \"" + kText + "\"";
    if (std::system(command.c_str()) != 0 || s.clip.Load(path) != 0) return s;
    s.audio = {s.clip.Data(), s.clip.DataLength(), static_cast<int>(s.clip.sampleRate),
               s.clip.channels, s.clip.bitsPerSample};
    s.seconds = static_cast<double>(s.clip.DataLength() / 2) / s.clip.sampleRate;
    s.ok = true;
    return s;
  }();
  return speech;
}

// The auto-key as the program runs it, or with the model moved to the speaker.
void AutoKeyWith(benchmark::State& state, lipsync::SpeakerAdaptation adapt) {
  Speech& s = SpeechClip();
  if (!s.ok) {
    state.SkipWithError("no espeak-ng speech");
    return;
  }
  lipsync::AutoKeyOptions options;
  options.fps = 24;
  options.adaptToSpeaker = adapt;
  options.endFrame = static_cast<int>(s.seconds * 24);
  const std::vector<std::string> names = {"rest", "AI", "E",   "O",  "U",
                                          "FV",   "L",  "MBP", "WQ", "etc"};
  const std::string map = std::string(PELKO_SHARE_DIR) + "/Phonemap.txt";
  lipsync::AutoKey(s.audio, kText, options, names, map, nullptr);  // the one-time start
  for (auto _ : state) {
    const lipsync::AutoKeyResult r = lipsync::AutoKey(s.audio, kText, options, names, map, nullptr);
    benchmark::DoNotOptimize(r.keys.data());
  }
  state.counters["audio_s"] = s.seconds;
}

void BM_AutoKey(benchmark::State& state) {
  AutoKeyWith(state, lipsync::SpeakerAdaptation::None);
}

void BM_AutoKey_AdaptedPosteriors(benchmark::State& state) {
  AutoKeyWith(state, lipsync::SpeakerAdaptation::Posteriors);
}

void BM_AutoKey_AdaptedSearch(benchmark::State& state) {
  AutoKeyWith(state, lipsync::SpeakerAdaptation::Search);
}

void BM_AutoKey_Baseline(benchmark::State& state) {
  Speech& s = SpeechClip();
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
}

}  // namespace

BENCHMARK(BM_AutoKey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_AdaptedPosteriors)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_AdaptedSearch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_Baseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
