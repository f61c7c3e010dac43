#pragma once

#include <string>
#include <vector>

#include "PhonemeShape.h"

// Reads a phoneme file into `table`: 0 on success, 1 when the file cannot be opened or a
// counted line is missing or malformed. A failed read leaves `table` empty.
int ReadPhonemeFile(const std::string& path, std::vector<PhonemeShape>& table);

// Parses one phoneme line; false unless all thirteen fields convert.
bool ParsePhonemeLine(const std::string& line, PhonemeShape& shape);

// The six outline points of a phoneme from its five file points (y up, file units).
void BuildOutline(const float fileX[5], const float fileY[5], ShapePoint outline[6]);
