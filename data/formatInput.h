#pragma once

#include <istream>
#include <string>

// Number reading with the C library's formatted input, so "%i" takes 0x as hexadecimal and a
// leading 0 as octal exactly as files written for this program expect.
bool ScanInt(const std::string& text, int& value);
bool ScanFloat(const std::string& text, float& value);

// Reads one line of any length; a CR in front of the LF is not part of the line.
bool ReadTextLine(std::istream& in, std::string& line);
