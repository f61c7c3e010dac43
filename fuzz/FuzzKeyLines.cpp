// Any bytes as key lines: each line the plain reading takes, the general reading of that line
// takes as well, with the same key; where the plain reading stops, the general one goes on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "LineReader.h"
#include "ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KeyLineLimits limits{std::numeric_limits<int>::max(), 10};
  LineReader lines(std::string_view(reinterpret_cast<const char*>(data), size));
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
  return 0;
}
