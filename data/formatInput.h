#pragma once

#include <istream>
#include <string>

// Number reading of the C locale whatever the locale is: "%i" takes 0x as hexadecimal and a
// leading 0 as octal exactly as files written for this program expect; a number past the int
// range is refused rather than wrapped.
bool ScanInt(const std::string& text, int& value);
bool ScanFloat(const std::string& text, float& value);

// Reads one line of any length; a CR in front of the LF is not part of the line.
bool ReadTextLine(std::istream& in, std::string& line);
