// Any bytes as a phoneme file, count line included: parsing never reads past a line, and every
// line reads exactly as the C library's formatted input reads it in the C locale (this process
// never sets a locale).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "PhonemeFile.h"
#include "numberText.h"

namespace {

bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The line as sscanf reads it, against the program's own reader.
void CompareWithFormattedInput(const std::string& line) {
  const std::string text = line.substr(0, line.find('\0'));
  float f = 0.0f;
  int used = 0;
  const bool scanned = std::sscanf(text.c_str(), "%f%n", &f, &used) == 1;
  float g = 0.0f;
  const std::size_t read = ReadFloatText(text, g);
  if (scanned != (read != 0)) __builtin_trap();
  if (scanned && (static_cast<std::size_t>(used) != read || !SameFloat(f, g))) __builtin_trap();

  int i = 0;
  const bool scannedInt = std::sscanf(text.c_str(), "%i%n", &i, &used) == 1;
  int j = 0;
  const std::size_t readInt = ReadIntText(text, j);
  // The program refuses what does not fit an int where sscanf wraps it.
  if (readInt != 0 && (!scannedInt || static_cast<std::size_t>(used) != readInt || i != j))
    __builtin_trap();
  if (readInt == 0 && scannedInt) {
    long long wide = 0;
    if (std::sscanf(text.c_str(), "%lli", &wide) == 1 && wide >= -2147483648LL &&
        wide <= 2147483647LL)
      __builtin_trap();
  }

  std::vector<std::string> words(3, std::string(text.size() + 1, '\0'));
  float x[5] = {};
  float y[5] = {};
  const int fields = std::sscanf(text.c_str(), "%s %s %s <%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>",
                                 words[0].data(), words[1].data(), words[2].data(), &x[0], &y[0],
                                 &x[1], &y[1], &x[2], &y[2], &x[3], &y[3], &x[4], &y[4]);
  PhonemeShape shape;
  if (ParsePhonemeLine(line, shape) != (fields == 13)) __builtin_trap();
  if (fields == 13) {
    float fileX[5];
    float fileY[5];
    for (int k = 0; k < 5; ++k) {
      fileX[k] = x[k];
      fileY[k] = y[k];
    }
    ShapePoint outline[6];
    BuildOutline(fileX, fileY, outline);
    for (int k = 0; k < 6; ++k) {
      if (!SameFloat(outline[k].x, shape.outline[k].x) ||
          !SameFloat(outline[k].y, shape.outline[k].y))
        __builtin_trap();
    }
    if (shape.keyChar != static_cast<unsigned char>(words[0][0])) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<PhonemeShape> table;
  if (ReadPhonemeText(text, table) == 0) {
    for (const PhonemeShape& shape : table) {
      if (FindPhonemeByKey(table, shape.keyChar) < 0) __builtin_trap();
      (void)shape.CellLabel();
      (void)shape.LongName();
    }
  } else if (!table.empty()) {
    __builtin_trap();
  }
  // The first two lines against the C library: the count line and a phoneme line.
  std::size_t start = 0;
  for (int n = 0; n < 2 && start <= text.size(); ++n) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end - start > 4096) break;
    CompareWithFormattedInput(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
  return 0;
}
