// Project file reading and writing of a 90-minute track at 24 fps with a key on every frame,
// each beside a plain read or write of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "PhonemeFile.h"
#include "ProjectFile.h"
#include "testFiles.h"

namespace {

constexpr int kKeys = 129600;

struct LongProject {
  LongProject() {
    // The same allocator for every run here: memory freed is kept and reused, not handed back and
    // faulted in again. glibc does so by itself for one large buffer freed (a plain read's), and
    // not for a track's many runs, which made a read pay page faults that its baseline did not.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ReadPhonemeFile(PELKO_SHARE_DIR "/Phonem.txt", table);
    for (int i = 0; i < kKeys; ++i) track.Append(i, i % static_cast<int>(table.size()));
    text = ProjectFileText("/home/anim/scene/talk.wav", 24.0f, kKeys, track, table);
    WriteFile(dir / "take.txt", text);
  }
  TempDir dir;
  std::vector<PhonemeShape> table;
  Pdata track;
  std::string text;
};

LongProject& Project() {
  static LongProject project;
  return project;
}

void BM_ProjectRead(benchmark::State& state) {
  LongProject& p = Project();
  const WaveLoader loader = [](const std::string&, float, int& frames) {
    frames = kKeys;
    return 0;
  };
  const int phonemes = static_cast<int>(p.table.size());
  for (auto _ : state) {
    ProjectFileData staged;
    if (ReadProjectFile(p.dir / "take.txt", phonemes, loader, staged) != 0)
      state.SkipWithError("the project did not read");
    benchmark::DoNotOptimize(staged.track.KeyCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond);

// The same read with the key line scan every CPU runs, for the gain of the one chosen here.
void BM_ProjectRead_PortableScan(benchmark::State& state) {
  const KeyLineScan chosen = SelectedKeyLineScan();
  SelectKeyLineScan(KeyLineScanPortable);
  BM_ProjectRead(state);
  SelectKeyLineScan(chosen);
}
BENCHMARK(BM_ProjectRead_PortableScan)->Unit(benchmark::kMillisecond);

// The file at `path` read whole into a new buffer of its size: the plain read.
std::string ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat info {};
  fstat(fd, &info);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return bytes;
}

// The same file read whole into a new buffer of its size.
void BM_ProjectRead_Baseline(benchmark::State& state) {
  LongProject& p = Project();
  const std::string path = p.dir / "take.txt";
  for (auto _ : state) {
    const std::string bytes = ReadWhole(path);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ProjectRead_Baseline)->Unit(benchmark::kMillisecond);

// The read and its baseline in turns, each first every other time, so that the machine's load
// changing over the run meets both alike: counters read_ms and baseline_ms, the median of each.
void BM_ProjectReadPaired(benchmark::State& state) {
  LongProject& p = Project();
  const std::string path = p.dir / "take.txt";
  const WaveLoader loader = [](const std::string&, float, int& frames) {
    frames = kKeys;
    return 0;
  };
  const int phonemes = static_cast<int>(p.table.size());
  using Clock = std::chrono::steady_clock;
  const auto timed = [](const auto& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const auto read = [&] {
    ProjectFileData staged;
    if (ReadProjectFile(path, phonemes, loader, staged) != 0)
      state.SkipWithError("the project did not read");
    benchmark::DoNotOptimize(staged.track.KeyCount());
  };
  const auto baseline = [&] {
    const std::string bytes = ReadWhole(path);
    benchmark::DoNotOptimize(bytes.data());
  };
  std::vector<double> readMs;
  std::vector<double> baselineMs;
  bool readFirst = true;
  for (auto _ : state) {
    const double first = readFirst ? timed(read) : timed(baseline);
    const double second = readFirst ? timed(baseline) : timed(read);
    readMs.push_back(readFirst ? first : second);
    baselineMs.push_back(readFirst ? second : first);
    readFirst = !readFirst;
    state.SetIterationTime((first + second) / 1000);
  }
  const auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["read_ms"] = median(readMs);
  state.counters["baseline_ms"] = median(baselineMs);
}
BENCHMARK(BM_ProjectReadPaired)->Unit(benchmark::kMillisecond)->Iterations(400)->UseManualTime();

// The LFs in `bytes`, 16 at a time where SSE2 is there: counted in byte lanes, summed before one
// can overflow.
std::size_t LineFeeds(const std::string& bytes) {
  std::size_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  while (bytes.size() - at >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int i = 0; i < 255 && bytes.size() - at >= 16; ++i, at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, lineFeed));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  return count + static_cast<std::size_t>(std::count(
                     bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), '\n'));
}

// The floor under any reading of the lines: the same read, then a count of the LFs in it.
void BM_ProjectRead_LineFeedFloor(benchmark::State& state) {
  LongProject& p = Project();
  const std::string path = p.dir / "take.txt";
  for (auto _ : state) {
    const std::string bytes = ReadWhole(path);
    const std::size_t lines = LineFeeds(bytes);
    if (lines != static_cast<std::size_t>(kKeys) + 5)
      state.SkipWithError("the lines were not counted");
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ProjectRead_LineFeedFloor)->Unit(benchmark::kMillisecond);

void BM_ProjectWrite(benchmark::State& state) {
  LongProject& p = Project();
  const std::string path = p.dir / "saved.txt";
  for (auto _ : state) {
    if (WriteProjectFile(path, "/home/anim/scene/talk.wav", 24.0f, kKeys, p.track, p.table) != 0)
      state.SkipWithError("the project was not written");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ProjectWrite)->Unit(benchmark::kMillisecond);

// The same bytes written to a new file in the same folder and renamed over the old one, with
// the durability steps of the program's save: the file synced before the rename, the folder
// after it.
void BM_ProjectWrite_Baseline(benchmark::State& state) {
  LongProject& p = Project();
  const std::string path = p.dir / "plain.txt";
  const std::string temporary = path + ".new";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t put = 0;
    while (put < p.text.size()) {
      const ssize_t n = write(fd, p.text.data() + put, p.text.size() - put);
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    if (put != p.text.size() || fsync(fd) != 0) state.SkipWithError("the bytes were not written");
    close(fd);
    std::rename(temporary.c_str(), path.c_str());
    const int folder = open(p.dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folder);
    close(folder);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.text.size()));
}
BENCHMARK(BM_ProjectWrite_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
