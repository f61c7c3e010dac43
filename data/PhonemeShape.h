#pragma once

#include <string>
#include <vector>

#include "ShapePoint.h"

// One mouth shape of the phoneme file.
struct PhonemeShape {
  unsigned char keyChar = 0;  // a byte: keys above 127 match their key codes
  char shortName[4] = {};     // zero-padded, no terminator when full
  char longName[20] = {};     // zero-padded, no terminator when full
  ShapePoint outline[6];

  // The label a sheet cell shows: at most three characters.
  std::string CellLabel() const;
  // The long name, at most twenty characters.
  std::string LongName() const;
};

// Index of the first phoneme whose key byte, read as an unsigned number, equals `code`; -1
// when none does.
int FindPhonemeByKey(const std::vector<PhonemeShape>& table, int code);
