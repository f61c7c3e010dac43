#include <benchmark/benchmark.h>

#include <fstream>

#include "decodeRecording.h"
#include "recordingFixtures.h"
#include "testFiles.h"

namespace {

// A minute of 24-bit stereo at 48 kHz with a LIST chunk, as a recorder writes it.
std::string MinuteOfRecording(const TempDir& dir) {
  const std::string path = dir / "minute.wav";
  std::vector<std::int32_t> samples(60 * 48000 * 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int32_t>((i * 2654435761u) % 0x1000000) - 0x800000;
  WriteFile(path, RiffWave({{"fmt ", FmtBody(1, 2, 48000, 24)},
                            {"LIST", InfoListBody()},
                            {"data", Int24Bytes(samples)}}));
  return path;
}

// The conversion a refused recording goes through before it opens.
void BM_ConvertRecording(benchmark::State& state) {
  TempDir dir;
  const std::string source = MinuteOfRecording(dir);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ConvertToPcm16Wave(source, dir / "copy.wav", [](double) { return true; }));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReadFile(source).size()));
}
BENCHMARK(BM_ConvertRecording)->Unit(benchmark::kMillisecond);

// The floor: the same source read and a copy of two thirds of it written, in 64 KiB blocks.
void BM_ConvertRecording_Baseline(benchmark::State& state) {
  TempDir dir;
  const std::string source = MinuteOfRecording(dir);
  std::vector<char> block(1 << 16);
  for (auto _ : state) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(dir / "copy.wav", std::ios::binary | std::ios::trunc);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
      out.write(block.data(), in.gcount() * 2 / 3);
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReadFile(source).size()));
}
BENCHMARK(BM_ConvertRecording_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
