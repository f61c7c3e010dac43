#include "formatInput.h"

#include "numberText.h"

bool ScanInt(const std::string& text, int& value) {
  return ReadIntText(text, value) != 0;
}

bool ScanFloat(const std::string& text, float& value) {
  return ReadFloatText(text, value) != 0;
}

bool ReadTextLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
