// Loading a large clip against a plain read of the same bytes into an unfilled buffer, and the
// memory a loaded clip costs beyond its data.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Pelkowaves.h"
#include "SheetState.h"
#include "WavCanvasPane.h"
#include "testFiles.h"

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// A 16-bit stereo 44.1 kHz WAV of about `megabytes` in the temporary folder, removed with the
// object; written in pieces so that making it does not raise the process's memory.
class BigWave {
 public:
  explicit BigWave(std::uint64_t megabytes) {
    WavSpec wav;
    wav.channels = 2;
    const std::uint64_t bytes = megabytes * kMegabyte / 4 * 4;
    wav.dataSize = static_cast<std::uint32_t>(bytes);
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << WavBytes(wav);
    std::string piece(kMegabyte, '\x11');
    for (std::uint64_t done = 0; done < bytes; done += piece.size()) {
      out.write(piece.data(),
                static_cast<std::streamsize>(std::min<std::uint64_t>(piece.size(), bytes - done)));
    }
    out.close();
    ok = static_cast<bool>(out);
    dataBytes = bytes;
    // On the disk before any figure is taken, so that its writeback does not run beside them.
    const int fd = open(path().c_str(), O_RDONLY);
    ok = ok && fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
  }
  ~BigWave() { std::remove(path().c_str()); }
  BigWave(const BigWave&) = delete;
  BigWave& operator=(const BigWave&) = delete;
  std::string path() const { return dir / "big.wav"; }
  bool ok = false;
  std::uint64_t dataBytes = 0;

 private:
  TempDir dir;
};

// 100 MB keeps a run short; PELKO_BENCH_WAVE_MB sets another size (500 for the full figure).
std::uint64_t LoadMegabytes() {
  const char* size = std::getenv("PELKO_BENCH_WAVE_MB");
  const long megabytes = size != nullptr ? std::atol(size) : 0;
  return megabytes > 0 && megabytes < 4000 ? static_cast<std::uint64_t>(megabytes) : 100;
}

// One clip for the load and its baseline, so that both read the same file in the same state.
const BigWave& LoadedWave() {
  static const BigWave wave(LoadMegabytes());
  return wave;
}

void BM_LoadWave(benchmark::State& state) {
  const BigWave& wave = LoadedWave();
  if (!wave.ok) state.SkipWithError("could not write the clip");
  for (auto _ : state) {
    Pelkowaves clip;
    if (clip.Load(wave.path()) != 0) state.SkipWithError("the clip did not load");
    benchmark::DoNotOptimize(clip.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wave.dataBytes));
}
BENCHMARK(BM_LoadWave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read with one open into a new buffer nobody filled, as the load does: both pay
// the page faults of fresh memory, and both free it inside the timing.
std::uint64_t ReadUnfilled(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat st {};
  fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size) - 44;
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, buffer.get() + done, size - done, 44 + done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  benchmark::DoNotOptimize(buffer.get());
  return done;
}

void BM_LoadWave_Baseline(benchmark::State& state) {
  const BigWave& wave = LoadedWave();
  if (!wave.ok) state.SkipWithError("could not write the clip");
  for (auto _ : state) {
    if (ReadUnfilled(wave.path()) != wave.dataBytes) state.SkipWithError("the read was short");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wave.dataBytes));
}
BENCHMARK(BM_LoadWave_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load and its baseline in turns, each timed on its own and each first every other time, so
// that the machine's load changing meets both alike: counters load_ms and baseline_ms.
void BM_LoadWavePaired(benchmark::State& state) {
  const BigWave& wave = LoadedWave();
  if (!wave.ok) state.SkipWithError("could not write the clip");
  using Clock = std::chrono::steady_clock;
  const auto timed = [](const auto& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const auto load = [&] {
    Pelkowaves clip;
    if (clip.Load(wave.path()) != 0) state.SkipWithError("the clip did not load");
    benchmark::DoNotOptimize(clip.Data());
  };
  const auto baseline = [&] {
    if (ReadUnfilled(wave.path()) != wave.dataBytes) state.SkipWithError("the read was short");
  };
  double loadMs = 0;
  double baselineMs = 0;
  bool loadFirst = true;
  for (auto _ : state) {
    const double first = loadFirst ? timed(load) : timed(baseline);
    const double second = loadFirst ? timed(baseline) : timed(load);
    loadMs += loadFirst ? first : second;
    baselineMs += loadFirst ? second : first;
    loadFirst = !loadFirst;
    state.SetIterationTime((first + second) / 1000);
  }
  state.counters["load_ms"] = benchmark::Counter(loadMs, benchmark::Counter::kAvgIterations);
  state.counters["baseline_ms"] =
      benchmark::Counter(baselineMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadWavePaired)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

// A /proc/self/status figure in bytes (VmRSS, VmHWM).
std::uint64_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) {
      std::istringstream fields(line.substr(key.size() + 1));
      std::uint64_t kilobytes = 0;
      fields >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

// The peak memory of loading a 300 MB clip into the sheet, beyond the process before the load
// and the clip's data: the counter extra_MB is the figure.
void BM_PeakRss(benchmark::State& state) {
  SheetState = SheetStateRecord{};
  const BigWave wave(300);
  WavCanvasPane sheet;
  double extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      // Resets the peak to the current figure (Linux 4.0 and later).
      std::ofstream clear("/proc/self/clear_refs");
      clear << "5";
    }
    const std::uint64_t idle = StatusBytes("VmRSS");
    state.ResumeTiming();
    SheetState.fps = 25.0f;
    if (sheet.LoadWave(wave.path()) != 0) state.SkipWithError("the clip did not load");
    state.PauseTiming();
    const std::uint64_t peak = StatusBytes("VmHWM");
    extra = (static_cast<double>(peak) - static_cast<double>(idle) -
             static_cast<double>(wave.dataBytes)) /
            kMegabyte;
    state.counters["idle_MB"] = static_cast<double>(idle) / kMegabyte;
    state.counters["data_MB"] = static_cast<double>(wave.dataBytes) / kMegabyte;
    state.counters["peak_MB"] = static_cast<double>(peak) / kMegabyte;
    // Back to a tiny clip, so the next load starts from idle.
    sheet.clip = Pelkowaves();
    state.ResumeTiming();
  }
  state.counters["extra_MB"] = extra;
  SheetState = SheetStateRecord{};
}
BENCHMARK(BM_PeakRss)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
