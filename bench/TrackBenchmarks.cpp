// The track's hot paths beside their baselines: a scroll step at the end of a long track
// against the same step at frame 0, SetKey against sorting the same keys, Find against a binary
// search of a plain array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "Pdata.h"
#include "SheetState.h"
#include "WavApp.h"
#include "WavCmdWindow.h"
#include "scriptedSeam.h"
#include "testFiles.h"

namespace {

// 90 minutes at 24 fps, a key on every frame.
constexpr int kLongTrack = 129600;
constexpr int kRight = 0xFF53;

// The program's window with a 90-minute clip (1 kHz, 8-bit, so the file stays small) and a key
// on every frame, the cursor in the last cell.
class LongProject {
 public:
  LongProject() {
    home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    WriteFile(dir / "Phonem.txt", ThreePhonemes());
    SheetState = SheetStateRecord{};
    window = static_cast<WavCmdWindow*>(
        theApp.CreateCommandWindow(nullptr, "No Project", 695, 210, nullptr));
    window->ProcessSettings(true);
    WavSpec wav;
    wav.sampleRate = 1000;
    wav.bitsPerSample = 8;
    wav.samples.assign(static_cast<std::size_t>(kLongTrack) / 24 * 1000, 128);
    WriteFile(dir / "long.wav", WavBytes(wav));
    SheetState.fps = 24.0f;
    window->sheetView->LoadWave(dir / "long.wav");
    Pdata keys;
    for (int f = 0; f < kLongTrack; ++f) keys.Append(f, f % 3);
    window->sheetView->track.ReplaceKeys(std::move(keys));
  }
  ~LongProject() {
    theApp.DestroyAllWindows();
    std::filesystem::current_path(home);
    SheetState = SheetStateRecord{};
  }
  // Shows `first` in the leftmost cell with the cursor in the last one.
  void ShowFrom(int first) {
    SheetState.firstFrame = first;
    SheetState.cursorCell = 9;
    window->sheetView->ReloadWindow();
    window->sheetView->RefreshSheet();
  }
  WavCmdWindow* window = nullptr;

 private:
  ScriptedSeam seam;
  TempDir dir;
  std::filesystem::path home;
};

// Right at cell 9: the sheet scrolls one frame, storing and reloading the track's window.
void ScrollSteps(benchmark::State& state, int first) {
  LongProject project;
  if (SheetState.frameCount < kLongTrack) {
    state.SkipWithError("the clip did not load");
    return;
  }
  constexpr int kSpan = 2000;
  project.ShowFrom(first);
  for (auto _ : state) {
    if (SheetState.firstFrame >= first + kSpan) {
      state.PauseTiming();
      project.ShowFrom(first);
      state.ResumeTiming();
    }
    project.window->HandleKey(kRight, 0);
  }
}

void BM_ScrollStepAtEnd(benchmark::State& state) {
  ScrollSteps(state, kLongTrack - 9 - 2001);
}
BENCHMARK(BM_ScrollStepAtEnd)->Unit(benchmark::kMicrosecond);

void BM_ScrollStepAtFrameZero(benchmark::State& state) {
  ScrollSteps(state, 0);
}
BENCHMARK(BM_ScrollStepAtFrameZero)->Unit(benchmark::kMicrosecond);

// The track's part of that step alone: the window stored at one origin and loaded at the next.
void WindowSteps(benchmark::State& state, int first) {
  SheetState.phonemeCount = 3;
  Pdata track;
  for (int f = 0; f < kLongTrack; ++f) track.Append(f, f % 3);
  track.LoadWindow(first);
  int origin = first;
  for (auto _ : state) {
    track.StoreWindow(origin);
    origin = origin + 1 < first + 2000 ? origin + 1 : first;
    track.LoadWindow(origin);
  }
  benchmark::DoNotOptimize(track.window);
}

void BM_WindowStepAtEnd(benchmark::State& state) {
  WindowSteps(state, kLongTrack - 9 - 2001);
}
BENCHMARK(BM_WindowStepAtEnd)->Unit(benchmark::kNanosecond);

void BM_WindowStepAtFrameZero(benchmark::State& state) {
  WindowSteps(state, 0);
}
BENCHMARK(BM_WindowStepAtFrameZero)->Unit(benchmark::kNanosecond);

std::vector<int> ShuffledFrames(int n) {
  std::vector<int> frames(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) frames[static_cast<std::size_t>(i)] = i * 2;
  std::mt19937 random(12);
  std::shuffle(frames.begin(), frames.end(), random);
  return frames;
}

// A track built key by key in random order.
void BM_SetKeyBuild(benchmark::State& state) {
  SheetState.phonemeCount = 3;
  const std::vector<int> frames = ShuffledFrames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Pdata track;
    for (int f : frames) track.SetKey(f, f % 3);
    benchmark::DoNotOptimize(track.KeyCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetKeyBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: the same keys sorted into a plain array at once.
void BM_SetKeyBuild_Baseline(benchmark::State& state) {
  const std::vector<int> frames = ShuffledFrames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<PhonemeKey> keys;
    keys.reserve(frames.size());
    for (int f : frames) keys.push_back({f, f % 3});
    std::sort(keys.begin(), keys.end(),
              [](const PhonemeKey& a, const PhonemeKey& b) { return a.frame < b.frame; });
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_SetKeyBuild_Baseline)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindLast(benchmark::State& state) {
  Pdata track;
  for (int f = 0; f < kLongTrack; ++f) track.Append(f, f % 3);
  int frame = kLongTrack - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    track.Find(frame);
    benchmark::DoNotOptimize(track.findIndex);
  }
}
BENCHMARK(BM_FindLast)->Unit(benchmark::kNanosecond);

// Baseline: a binary search of the same frames in a plain array.
void BM_FindLast_Baseline(benchmark::State& state) {
  std::vector<int> frames(kLongTrack);
  for (int f = 0; f < kLongTrack; ++f) frames[static_cast<std::size_t>(f)] = f;
  int frame = kLongTrack - 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    const auto at = std::lower_bound(frames.begin(), frames.end(), frame);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_FindLast_Baseline)->Unit(benchmark::kNanosecond);

}  // namespace
