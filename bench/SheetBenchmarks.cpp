#include "sheetBenchmarks.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "PhonemeFile.h"
#include "SheetState.h"
#include "WavCanvasPane.h"
#include "testFiles.h"
#include "vApp.h"

extern char** environ;

namespace {

// One full drawing of the sheet with a waveform, as every navigation command does.
void BM_RefreshSheet(benchmark::State& state) {
  SheetState = SheetStateRecord{};
  TempDir dir;
  WavSpec wav;
  wav.samples = Pcm16(44100 * 10, 5000);
  for (std::uint32_t i = 0; i < 44100 * 10; i += 7) PutSample16(wav.samples, i, -9000);
  WriteFile(dir / "w.wav", WavBytes(wav));
  WavCanvasPane sheet;
  sheet.LoadWave(dir / "w.wav");
  SheetState.firstFrame = 100;
  for (auto _ : state) {
    sheet.RefreshSheet();
    benchmark::DoNotOptimize(sheet.PixelAt(300, 60));
  }
}
BENCHMARK(BM_RefreshSheet)->Unit(benchmark::kMicrosecond);

// The same while the window moves one frame each time, as holding Right does at the end of the
// cells: each drawing meets two labels it has not drawn before.
void BM_RefreshSheetScrolling(benchmark::State& state) {
  SheetState = SheetStateRecord{};
  TempDir dir;
  WavSpec wav;
  wav.sampleRate = 8000;
  wav.samples = Pcm16(8000 * 600, 5000);
  WriteFile(dir / "w.wav", WavBytes(wav));
  WavCanvasPane sheet;
  sheet.LoadWave(dir / "w.wav");
  for (auto _ : state) {
    SheetState.firstFrame = (SheetState.firstFrame + 1) % (SheetState.frameCount - 9);
    sheet.RefreshSheet();
    benchmark::DoNotOptimize(sheet.PixelAt(300, 60));
  }
}
BENCHMARK(BM_RefreshSheetScrolling)->Unit(benchmark::kMicrosecond);

// Baseline: one pass of Qt's own fill over the canvas with the sheet's 8x8 hatch texture.
void BM_RefreshSheet_Baseline(benchmark::State& state) {
  QImage canvas(695, 210, QImage::Format_RGB32);
  QImage tile(8, 8, QImage::Format_RGB32);
  tile.fill(Qt::white);
  for (int i = 0; i < 8; ++i) {
    tile.setPixel(i, 0, qRgb(200, 200, 210));
    tile.setPixel(0, i, qRgb(200, 200, 210));
  }
  const QBrush hatch(tile);
  for (auto _ : state) {
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), hatch);
    p.end();
    benchmark::DoNotOptimize(canvas.pixel(300, 60));
  }
}
BENCHMARK(BM_RefreshSheet_Baseline)->Unit(benchmark::kMicrosecond);

// The preview of one play tick between two keys: the box cleared, the blended outline drawn.
void BM_PreviewTick(benchmark::State& state) {
  SheetState = SheetStateRecord{};
  WavCanvasPane sheet;
  if (sheet.LoadPhonemeFile(std::string(PELKO_SHARE_DIR) + "/Phonem.txt") != 0) {
    state.SkipWithError("no phoneme file");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    sheet.DrawBlendedMouth(10 + frame % 20, 10, 30, 1, 4);
    ++frame;
    benchmark::DoNotOptimize(sheet.PixelAt(75, 75));
  }
}
BENCHMARK(BM_PreviewTick)->Unit(benchmark::kMicrosecond);

// Baseline: one solid fill of the preview box by Qt.
void BM_PreviewTick_Baseline(benchmark::State& state) {
  QImage canvas(695, 210, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&canvas);
    p.fillRect(QRect(0, 0, 154, 154), Qt::white);
    p.end();
    benchmark::DoNotOptimize(canvas.pixel(75, 75));
  }
}
BENCHMARK(BM_PreviewTick_Baseline)->Unit(benchmark::kMicrosecond);

// Start-up to the first paint of the window, each a whole process of this program.
void RunChild(benchmark::State& state, const char* mode) {
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(PELKO_SHARE_DIR) / "Phonem.txt",
                             dir.path() / "Phonem.txt");
  WriteFile(dir / "Pelko.ini", (dir / "Project.txt") + "\n");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string folder = dir.path().string();
  std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>(kStartupChild),
                             const_cast<char*>(mode), const_cast<char*>(folder.c_str()), nullptr};
  // Qt's notes about the headless session would fill the table.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &quiet, nullptr, args.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not paint");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  posix_spawn_file_actions_destroy(&quiet);
}

void BM_StartupToFirstPaint(benchmark::State& state) {
  RunChild(state, "pelko");
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// Baseline: an empty Qt window of the sheet's size, to its first paint.
void BM_StartupToFirstPaint_Baseline(benchmark::State& state) {
  RunChild(state, "empty");
}
BENCHMARK(BM_StartupToFirstPaint_Baseline)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// Ends the event loop once `target` (or, when null, the main window's drawing area) has painted.
class QuitOnPaint : public QObject {
 public:
  explicit QuitOnPaint(QWidget* target) : target(target) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done) {
      QWidget* w = qobject_cast<QWidget*>(watched);
      auto* main = w != nullptr ? qobject_cast<QMainWindow*>(w->window()) : nullptr;
      if (w != nullptr && (w == target || (main != nullptr && main->centralWidget() == w))) {
        done = true;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
      }
    }
    return false;
  }

 private:
  QWidget* target;
  bool done = false;
};

}  // namespace

int RunStartupChild(int argc, char** argv) {
  const std::string mode = argv[2];
  std::filesystem::current_path(argv[3]);
  if (mode == "empty") {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(695, 210);
    QuitOnPaint quit(&window);
    app.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
  }
  // The program's own start, as its main runs it.
  int (*start)() = [] {
    const int result = AppStart();
    auto* quit = new QuitOnPaint(nullptr);
    quit->setParent(qApp);  // goes with the application
    qApp->installEventFilter(quit);
    return result;
  };
  return theVApp != nullptr ? theVApp->Run(argc, argv, start) : 1;
}
