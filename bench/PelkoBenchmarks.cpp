#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "sheetBenchmarks.h"
#include "testFiles.h"

namespace {

// Reading a long project is linear in its keys.
void BM_ReadProject(benchmark::State& state) {
  TempDir dir;
  WriteFile(dir / "Phonem.txt", ThreePhonemes());
  std::vector<PhonemeShape> table;
  ReadPhonemeFile(dir / "Phonem.txt", table);
  Pdata track;
  for (int i = 0; i < state.range(0); ++i) track.Append(i * 2, i % 3);
  WriteProjectFile(dir / "p.txt", "talk.wav", 25.0f, static_cast<int>(state.range(0)) * 2, track,
                   table);
  const WaveLoader loader = [&](const std::string&, float, int& frames) {
    frames = static_cast<int>(state.range(0)) * 2;
    return 0;
  };
  for (auto _ : state) {
    ProjectFileData staged;
    benchmark::DoNotOptimize(ReadProjectFile(dir / "p.txt", 3, loader, staged));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadProject)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc >= 4 && std::string(argv[1]) == kStartupChild) return RunStartupChild(argc, argv);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
