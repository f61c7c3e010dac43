#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "MouthPreview.h"
#include "SheetState.h"
#include "WavApp.h"
#include "WavCanvasPane.h"
#include "WavCmdWindow.h"
#include "commandIds.h"
#include "testFiles.h"

// The process's CPU per second of sound while a play runs, against the sound device's own.

namespace {

constexpr double kPlaySeconds = 10.0;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 12 s of 44.1 kHz 16-bit mono sound in a fresh folder.
std::string WriteClip(const TempDir& dir) {
  WavSpec wav;
  wav.samples = Pcm16(44100 * 12, 3000);
  WriteFile(dir / "clip.wav", WavBytes(wav));
  return dir / "clip.wav";
}

// The real play path: the window offscreen, its 1 ms timer, keys a phoneme apart every 6 frames
// (`step` 1: the preview blends on every frame) or all one phoneme (`step` 0: nothing to draw
// after the first tick), the system device on SDL's dummy driver.
void PlayCpu(benchmark::State& state, int step) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SheetState = SheetStateRecord{};
  SheetState.fps = 24.0f;
  TempDir dir;
  WriteFile(dir / "Phonem.txt", ThreePhonemes());
  const std::string clip = WriteClip(dir);
  auto* window = static_cast<WavCmdWindow*>(
      theApp.CreateCommandWindow(nullptr, "No Project", 695, 210, nullptr));
  window->sheetView->LoadPhonemeFile(dir / "Phonem.txt");
  window->sheetView->LoadWave(clip);
  for (int frame = 0; frame < SheetState.frameCount; frame += 6) {
    window->sheetView->track.Append(frame, (frame / 6 * step) % 3);
  }
  window->sheetView->ReloadWindow();
  double cpu = 0;
  for (auto _ : state) {
    window->ClickControl(cmdPlayStartToEnd);
    const double before = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(kPlaySeconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    cpu = ProcessCpuSeconds() - before;
    if (window->playing == 0) state.SkipWithError("the play ended early");
    window->ClickControl(cmdStopAll);
  }
  theApp.DestroyAllWindows();
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / kPlaySeconds;
}

void BM_PlaybackCpu(benchmark::State& state) {
  PlayCpu(state, 1);
}
BENCHMARK(BM_PlaybackCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The same play with nothing to draw: the ticks and the device alone.
void BM_PlaybackCpu_Unblended(benchmark::State& state) {
  PlayCpu(state, 0);
}
BENCHMARK(BM_PlaybackCpu_Unblended)->Iterations(1)->Unit(benchmark::kSecond);

// The same sound through the same device alone: its thread and SDL's, nothing drawn.
void BM_PlaybackCpu_Baseline(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  WavSpec wav;
  wav.samples = Pcm16(44100 * 12, 3000);
  double cpu = 0;
  for (auto _ : state) {
    std::unique_ptr<WaveOutDevice> out = MakeSystemWaveOut();
    WaveFormat f;
    f.formatTag = 1;
    f.channels = 1;
    f.samplesPerSec = 44100;
    f.avgBytesPerSec = 88200;
    f.blockAlign = 2;
    f.bitsPerSample = 16;
    WaveHeader header{wav.samples.data(), wav.samples.size(), false};
    if (out->Open(f) != 0 || out->Prepare(header) != 0) {
      state.SkipWithError("no sound device");
      return;
    }
    const double before = ProcessCpuSeconds();
    out->Write(header);
    std::this_thread::sleep_for(std::chrono::duration<double>(kPlaySeconds));
    cpu = ProcessCpuSeconds() - before;
    out->Reset();
    out->Unprepare(header);
    out->Close();
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / kPlaySeconds;
}
BENCHMARK(BM_PlaybackCpu_Baseline)->Iterations(1)->Unit(benchmark::kSecond);

// The floor of any 1 ms tick on the GUI thread: the same 1 ms Qt timer with an empty tick,
// nothing played or drawn, `window` 1 with an empty window shown as the program's is (under
// QT_QPA_PLATFORM=xcb, the floor of the real program on a display). Most of it is the system's
// wake-up a thousand times a second.
void TimerFloor(benchmark::State& state, Qt::TimerType type, bool window) {
  double cpu = 0;
  long ticks = 0;
  for (auto _ : state) {
    QWidget shown;
    if (window) {
      shown.resize(695, 210);
      shown.show();
      QEventLoop settle;
      QTimer::singleShot(200, &settle, &QEventLoop::quit);
      settle.exec();
    }
    QTimer timer;
    timer.setTimerType(type);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    const double before = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(kPlaySeconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    cpu = ProcessCpuSeconds() - before;
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / kPlaySeconds;
  state.counters["ticks_per_second"] = static_cast<double>(ticks) / kPlaySeconds;
  state.counters["cpu_us_per_tick"] = ticks > 0 ? 1e6 * cpu / static_cast<double>(ticks) : 0;
}

void BM_PlaybackCpu_TimerFloor(benchmark::State& state) {
  TimerFloor(state, Qt::PreciseTimer, false);
}
BENCHMARK(BM_PlaybackCpu_TimerFloor)->Iterations(1)->Unit(benchmark::kSecond);

// The same with a window shown.
void BM_PlaybackCpu_TimerFloorWindow(benchmark::State& state) {
  TimerFloor(state, Qt::PreciseTimer, true);
}
BENCHMARK(BM_PlaybackCpu_TimerFloorWindow)->Iterations(1)->Unit(benchmark::kSecond);

// A coarse timer: at 1 ms Qt runs it as a precise one, so the ticks and their cost are the same.
void BM_PlaybackCpu_TimerFloorCoarse(benchmark::State& state) {
  TimerFloor(state, Qt::CoarseTimer, false);
}
BENCHMARK(BM_PlaybackCpu_TimerFloorCoarse)->Iterations(1)->Unit(benchmark::kSecond);

// The floor under that: a plain poll(1 ms) loop in C, no event loop at all. What stays is the
// system's own wake-up a thousand times a second.
void BM_PlaybackCpu_PollFloor(benchmark::State& state) {
  double cpu = 0;
  long ticks = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPlaySeconds);
    while (std::chrono::steady_clock::now() < end) {
      poll(nullptr, 0, 1);
      ++ticks;
    }
    cpu = ProcessCpuSeconds() - before;
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / kPlaySeconds;
  state.counters["ticks_per_second"] = static_cast<double>(ticks) / kPlaySeconds;
  state.counters["cpu_us_per_tick"] = ticks > 0 ? 1e6 * cpu / static_cast<double>(ticks) : 0;
}
BENCHMARK(BM_PlaybackCpu_PollFloor)->Iterations(1)->Unit(benchmark::kSecond);

// One preview step of a play whose keys blend on every frame, as the tick draws it (only the
// pixels of the last outline and the new one), against the same steps drawn whole.
void PreviewSteps(benchmark::State& state, bool whole) {
  SheetState = SheetStateRecord{};
  WavCanvasPane sheet;
  if (sheet.LoadPhonemeFile(std::string(PELKO_SHARE_DIR) + "/Phonem.txt") != 0) {
    state.SkipWithError("no phoneme file");
    return;
  }
  constexpr int kFrames = 600;
  for (int frame = 0; frame < kFrames; frame += 6) sheet.track.Append(frame, 1 + frame / 6 % 9);
  sheet.RefreshSheet();
  MouthPreview steps;
  int frame = 0;
  for (auto _ : state) {
    if (whole) {
      const PreviewAction a =
          StepMouthPreview(steps, sheet.track, 0, frame, SheetState.phonemeCount);
      if (a.kind == PreviewAction::Blend) {
        sheet.DrawBlendedMouth(static_cast<int>(a.frame), static_cast<int>(a.startFrame),
                               static_cast<int>(a.endFrame), a.from, a.to);
      }
    } else {
      sheet.UpdateMouthPreview(0, frame);
    }
    // The painter ends, as the repaint that follows each step ends it.
    benchmark::DoNotOptimize(sheet.PixelAt(75, 75));
    if (++frame == kFrames) {
      // The play starts again.
      frame = 0;
      sheet.UpdateMouthPreview(-1, 0);
      steps = MouthPreview{};
    }
  }
  SheetState = SheetStateRecord{};
}

void BM_PreviewStep(benchmark::State& state) {
  PreviewSteps(state, false);
}
BENCHMARK(BM_PreviewStep)->Unit(benchmark::kMicrosecond);

void BM_PreviewStep_Whole(benchmark::State& state) {
  PreviewSteps(state, true);
}
BENCHMARK(BM_PreviewStep_Whole)->Unit(benchmark::kMicrosecond);

// One frame change of a blended play as the tick shows it: the preview step drawn and its
// rectangle repainted on the window at once, through whatever platform the run uses (offscreen
// here; QT_QPA_PLATFORM=xcb under an X server shows what a real display costs). The baseline is
// the same step drawn without its repaint.
void PlayStepShown(benchmark::State& state, bool shown) {
  SheetState = SheetStateRecord{};
  SheetState.fps = 24.0f;
  TempDir dir;
  WriteFile(dir / "Phonem.txt", ThreePhonemes());
  const std::string clip = WriteClip(dir);
  auto* window = static_cast<WavCmdWindow*>(
      theApp.CreateCommandWindow(nullptr, "No Project", 695, 210, nullptr));
  WavCanvasPane& sheet = *window->sheetView;
  sheet.LoadPhonemeFile(dir / "Phonem.txt");
  sheet.LoadWave(clip);
  for (int frame = 0; frame < SheetState.frameCount; frame += 6) {
    sheet.track.Append(frame, frame / 6 % 3);
  }
  sheet.ReloadWindow();
  // The window is up and painted whole before the first step.
  QEventLoop settle;
  QTimer::singleShot(200, &settle, &QEventLoop::quit);
  settle.exec();
  const int frames = SheetState.frameCount;
  int frame = 0;
  for (auto _ : state) {
    sheet.HoldRepaint();
    sheet.UpdateMouthPreview(0, frame);
    if (shown) {
      sheet.ShowHeld();
    } else {
      benchmark::DoNotOptimize(sheet.PixelAt(75, 75));
    }
    // A tick is one turn of the event loop.
    QCoreApplication::processEvents();
    if (++frame == frames) {
      frame = 0;
      sheet.UpdateMouthPreview(-1, 0);
    }
  }
  sheet.ShowHeld();
  theApp.DestroyAllWindows();
  SheetState = SheetStateRecord{};
}

void BM_PlayStepShown(benchmark::State& state) {
  PlayStepShown(state, true);
}
BENCHMARK(BM_PlayStepShown)->Unit(benchmark::kMicrosecond);

void BM_PlayStepShown_Baseline(benchmark::State& state) {
  PlayStepShown(state, false);
}
BENCHMARK(BM_PlayStepShown_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A whole sheet shown on the window at a zoom: drawn and repainted at once.
void BM_SheetShown(benchmark::State& state) {
  auto* window = static_cast<WavCmdWindow*>(
      theApp.CreateCommandWindow(nullptr, "No Project", 695, 210, nullptr));
  WavCanvasPane& sheet = *window->sheetView;
  sheet.SetZoom(static_cast<int>(state.range(0)));
  QEventLoop settle;
  QTimer::singleShot(200, &settle, &QEventLoop::quit);
  settle.exec();
  for (auto _ : state) {
    sheet.HoldRepaint();
    sheet.RepaintAll();
    sheet.ShowHeld();
    QCoreApplication::processEvents();
  }
  theApp.DestroyAllWindows();
}
BENCHMARK(BM_SheetShown)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
