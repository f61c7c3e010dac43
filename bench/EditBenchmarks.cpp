#include <benchmark/benchmark.h>

#include "SheetState.h"
#include "WavCanvasPane.h"

namespace {

// Ten minutes at 25 fps with a key on every second frame, the window in the middle.
constexpr int kFrames = 15000;

void FillLongTrack(WavCanvasPane& sheet) {
  SheetState = SheetStateRecord{};
  SheetState.phonemeCount = 3;
  SheetState.frameCount = kFrames;
  sheet.phonemeTable.resize(3);
  for (int f = 0; f < kFrames; f += 2) sheet.track.Append(f, f % 3);
  SheetState.firstFrame = kFrames / 2;
  sheet.ReloadWindow();
}

std::vector<PhonemeKey> EveryOtherFrame(int phoneme) {
  std::vector<PhonemeKey> keys;
  for (int f = 0; f < kFrames; f += 2) keys.push_back({f, phoneme});
  return keys;
}

// A phoneme key on the cursor cell through the edit door, recorded for undo.
void BM_KeyEdit(benchmark::State& state) {
  WavCanvasPane sheet;
  FillLongTrack(sheet);
  int p = 0;
  for (auto _ : state) {
    p = p == 0 ? 1 : 0;
    benchmark::DoNotOptimize(sheet.SetCursorCell(p));
  }
}
BENCHMARK(BM_KeyEdit);

// The same key written straight into the window cell, as before the door.
void BM_KeyEdit_Baseline(benchmark::State& state) {
  WavCanvasPane sheet;
  FillLongTrack(sheet);
  int p = 0;
  for (auto _ : state) {
    p = p == 0 ? 1 : 0;
    sheet.track.window[static_cast<std::size_t>(SheetState.cursorCell)] = p;
    benchmark::DoNotOptimize(sheet.track.window.data());
  }
}
BENCHMARK(BM_KeyEdit_Baseline);

// An auto-key result over the whole recording landing as one recorded edit.
void BM_RangeEdit(benchmark::State& state) {
  WavCanvasPane sheet;
  FillLongTrack(sheet);
  const std::vector<PhonemeKey> a = EveryOtherFrame(1);
  const std::vector<PhonemeKey> b = EveryOtherFrame(2);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(sheet.ReplaceKeysInRange(0, kFrames, flip ? a : b));
  }
}
BENCHMARK(BM_RangeEdit)->Unit(benchmark::kMicrosecond);

// The bare store of the same keys into the track, without recording or the window.
void BM_RangeEdit_Baseline(benchmark::State& state) {
  WavCanvasPane sheet;
  FillLongTrack(sheet);
  const std::vector<PhonemeKey> a = EveryOtherFrame(1);
  const std::vector<PhonemeKey> b = EveryOtherFrame(2);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(sheet.track.ReplaceRange(0, kFrames, flip ? a : b));
  }
}
BENCHMARK(BM_RangeEdit_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
