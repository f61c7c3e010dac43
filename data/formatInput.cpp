#include "formatInput.h"

#include <cstdio>

bool ScanInt(const std::string& text, int& value) {
  int v = 0;
  if (std::sscanf(text.c_str(), "%i", &v) != 1) return false;
  value = v;
  return true;
}

bool ScanFloat(const std::string& text, float& value) {
  float v = 0.0f;
  if (std::sscanf(text.c_str(), "%f", &v) != 1) return false;
  value = v;
  return true;
}

bool ReadTextLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
