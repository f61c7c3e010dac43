#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PhonemeShape.h"

class LineReader;

// Reads a phoneme file into `table`: 0 on success, 1 when the file cannot be opened (or is not a
// regular file) or a counted line is missing, malformed or longer than kMaxLineLength. A failed
// read leaves `table` empty.
int ReadPhonemeFile(const std::string& path, std::vector<PhonemeShape>& table);
// The same from the file's text, and from its lines.
int ReadPhonemeText(std::string_view text, std::vector<PhonemeShape>& table);
int ReadPhonemeLines(LineReader& lines, std::vector<PhonemeShape>& table);

// Parses one phoneme line; false unless all thirteen fields convert.
bool ParsePhonemeLine(const std::string& line, PhonemeShape& shape);

// The six outline points of a phoneme from its five file points (y up, file units).
void BuildOutline(const float fileX[5], const float fileY[5], ShapePoint outline[6]);
