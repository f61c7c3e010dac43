#include "PhonemeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "formatInput.h"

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

bool ParsePhonemeLine(const std::string& line, PhonemeShape& shape) {
  // Tokens can be as long as the line, so the buffers are sized from it.
  std::string t1(line.size() + 1, '\0');
  std::string t2(line.size() + 1, '\0');
  std::string t3(line.size() + 1, '\0');
  float x[5] = {};
  float y[5] = {};
  const int fields = std::sscanf(line.c_str(), "%s %s %s <%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>,<%f,%f>",
                                 t1.data(), t2.data(), t3.data(), &x[0], &y[0], &x[1], &y[1], &x[2],
                                 &y[2], &x[3], &y[3], &x[4], &y[4]);
  if (fields != 13) return false;
  shape = PhonemeShape{};
  shape.keyChar = static_cast<signed char>(t1[0]);
  std::memcpy(shape.shortName, t2.c_str(),
              std::min(std::strlen(t2.c_str()), sizeof shape.shortName));
  std::memcpy(shape.longName, t3.c_str(), std::min(std::strlen(t3.c_str()), sizeof shape.longName));
  BuildOutline(x, y, shape.outline);
  return true;
}

int ReadPhonemeFile(const std::string& path, std::vector<PhonemeShape>& table) {
  table.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  std::string line;
  int count = 0;
  if (!ReadTextLine(in, line) || !ScanInt(line, count) || count < 0) return 1;
  std::vector<PhonemeShape> loaded;
  // The count is only a claim: records are added as their lines arrive.
  for (int i = 0; i < count; ++i) {
    PhonemeShape shape;
    if (!ReadTextLine(in, line) || !ParsePhonemeLine(line, shape)) return 1;
    loaded.push_back(shape);
  }
  table = std::move(loaded);
  return 0;
}
