#include "PhonemeFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "LineReader.h"
#include "numberText.h"
#include "regularFile.h"

void BuildOutline(const float fileX[5], const float fileY[5], ShapePoint outline[6]) {
  // Which file point each outline point comes from, and its offset from the rest shape.
  struct Source {
    int filePoint;
    double dx;
    double dy;
  };
  static constexpr Source kSources[6] = {
      {0, -2.0, 0.0}, {1, -0.6, 0.0}, {3, 0.6, 0.0}, {4, 2.0, 0.0}, {2, 0.75, 0.1}, {2, -0.75, 0.1},
  };
  for (int i = 0; i < 6; ++i) {
    const Source& s = kSources[i];
    // Every step is rounded to single precision on its own.
    const float screenY = -fileY[s.filePoint];
    float x = static_cast<float>(fileX[s.filePoint] + s.dx);
    float y = static_cast<float>(screenY + s.dy);
    x = x * 30.0f;
    x = x + 75.0f;
    y = y * 30.0f;
    y = y + 75.0f;
    outline[i] = {x, y};
  }
}

namespace {

// The phoneme line's pattern, "%s %s %s <%f,%f>,<%f,%f>,...", read as the C library reads it
// in the C locale: words and numbers skip white space before them, other characters match
// exactly.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : rest(text.substr(0, text.find('\0'))) {}

  bool Word(std::string& word) {
    SkipSpace();
    std::size_t n = 0;
    while (n < rest.size() && !IsSpace(rest[n])) ++n;
    if (n == 0) return false;
    word = std::string(rest.substr(0, n));
    rest.remove_prefix(n);
    return true;
  }
  bool Number(float& value) {
    const std::size_t used = ReadFloatText(rest, value);
    rest.remove_prefix(used);
    return used != 0;
  }
  bool Mark(char c) {
    if (rest.empty() || rest.front() != c) return false;
    rest.remove_prefix(1);
    return true;
  }
  void SkipSpace() {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  }

 private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  std::string_view rest;
};

}  // namespace

bool ParsePhonemeLine(const std::string& line, PhonemeShape& shape) {
  LineScanner scan(line);
  std::string key;
  std::string shortName;
  std::string longName;
  float x[5] = {};
  float y[5] = {};
  if (!scan.Word(key) || !scan.Word(shortName) || !scan.Word(longName)) return false;
  scan.SkipSpace();
  for (int i = 0; i < 5; ++i) {
    if (i > 0 && !scan.Mark(',')) return false;
    if (!scan.Mark('<') || !scan.Number(x[i]) || !scan.Mark(',') || !scan.Number(y[i]))
      return false;
    // Nothing needs to follow the last number.
    if (i < 4 && !scan.Mark('>')) return false;
  }
  shape = PhonemeShape{};
  shape.keyChar = static_cast<unsigned char>(key[0]);
  std::memcpy(shape.shortName, shortName.data(),
              std::min(shortName.size(), sizeof shape.shortName));
  std::memcpy(shape.longName, longName.data(), std::min(longName.size(), sizeof shape.longName));
  BuildOutline(x, y, shape.outline);
  return true;
}

int ReadPhonemeFile(const std::string& path, std::vector<PhonemeShape>& table) {
  table.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return 1;
  LineReader lines(fd);
  return ReadPhonemeLines(lines, table);
}

int ReadPhonemeText(std::string_view text, std::vector<PhonemeShape>& table) {
  table.clear();
  LineReader lines(text);
  return ReadPhonemeLines(lines, table);
}

int ReadPhonemeLines(LineReader& lines, std::vector<PhonemeShape>& table) {
  table.clear();
  std::string_view line;
  int count = 0;
  if (!lines.Next(line) || ReadIntText(line, count) == 0 || count < 0) return 1;
  std::vector<PhonemeShape> loaded;
  // The count is only a claim: records are added as their lines arrive.
  for (int i = 0; i < count; ++i) {
    PhonemeShape shape;
    if (!lines.Next(line) || !ParsePhonemeLine(std::string(line), shape)) return 1;
    loaded.push_back(shape);
  }
  table = std::move(loaded);
  return 0;
}
