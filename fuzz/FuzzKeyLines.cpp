// Any bytes as key lines, through every scan this CPU runs: each line the plain reading takes,
// the general reading of that line takes as well, with the same key; where the plain reading
// stops, the general one goes on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "LineReader.h"
#include "ProjectFile.h"

namespace {

void ReadAsTheGeneralReading(std::string_view text) {
  const KeyLineLimits limits{std::numeric_limits<int>::max(), 10};
  LineReader lines(text);
  std::array<PhonemeKey, 64> keys;
  std::string_view line;
  int previous = -1;
  for (;;) {
    const std::size_t held = lines.Held().size();
    std::size_t taken = 0;
    const std::size_t bytes =
        TakePlainKeyLines(lines.Held(), limits, previous, keys.data(), keys.size(), taken);
    if (bytes > held || taken > keys.size() || (taken == 0) != (bytes == 0)) __builtin_trap();
    for (std::size_t i = 0; i < taken; ++i) {
      PhonemeKey key{};
      if (!lines.Next(line) || ReadKeyLine(line, limits, previous, key) != ProjectRead ||
          key.frame != keys[i].frame || key.phoneme != keys[i].phoneme)
        __builtin_trap();
      previous = key.frame;
    }
    if (lines.Held().size() != held - bytes) __builtin_trap();
    if (taken > 0) continue;
    PhonemeKey key{};
    if (!lines.Next(line) || ReadKeyLine(line, limits, previous, key) != ProjectRead) break;
    previous = key.frame;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const KeyLineScan scan : {KeyLineScanPortable, KeyLineScanAvx2}) {
    if (!SelectKeyLineScan(scan)) continue;
    ReadAsTheGeneralReading(text);
  }
  return 0;
}
