// The auto-key's CPU per second of audio, against the resampling it starts with: a short
// recording aligned whole, and one of about 40 s split into utterances.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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

// About 40 seconds, made once: long enough to be split at its pauses.
Speech& LongSpeechClip() {
  static Speech speech;
  static const bool made = [] {
    std::string text;
    for (int round = 0; round < 5; ++round) text += std::string(round == 0 ? "" : " ") + kText;
    MakeSpeech(speech, text, "pelko-bench-long-speech.wav");
    return true;
  }();
  (void)made;
  return speech;
}

// Seconds of CPU per second of audio: the measured time over the audio of all iterations.
benchmark::Counter PerAudioSecond(double seconds) {
  return benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The auto-key as the program runs it, or at another level of adaptation to the speaker.
lipsync::AutoKeyResult KeyClip(const Speech& s, std::optional<lipsync::SpeakerAdaptation> adapt) {
  lipsync::AutoKeyOptions options;
  options.fps = 24;
  if (adapt) options.adaptToSpeaker = *adapt;
  options.endFrame = static_cast<int>(s.seconds * 24);
  const std::vector<std::string> names = {"rest", "AI", "E",   "O",  "U",
                                          "FV",   "L",  "MBP", "WQ", "etc"};
  const std::string map = std::string(PELKO_SHARE_DIR) + "/Phonemap.txt";
  return lipsync::AutoKey(s.audio, s.text, options, names, map, nullptr);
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

void BM_AutoKey_AdaptedSearch(benchmark::State& state) {
  RunAutoKey(state, SpeechClip(), lipsync::SpeakerAdaptation::Search);
}

void BM_AutoKey_Baseline(benchmark::State& state) {
  RunResampling(state, SpeechClip());
}

void BM_AutoKeyLong(benchmark::State& state) {
  RunAutoKey(state, LongSpeechClip());
}

void BM_AutoKeyLong_Baseline(benchmark::State& state) {
  RunResampling(state, LongSpeechClip());
}

}  // namespace

BENCHMARK(BM_AutoKey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_NotAdapted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_AdaptedSearch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKey_Baseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyLong)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AutoKeyLong_Baseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
