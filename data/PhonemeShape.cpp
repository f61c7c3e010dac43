#include "PhonemeShape.h"

#include <cstring>

namespace {

std::string FieldText(const char* field, std::size_t width) {
  const void* zero = std::memchr(field, '\0', width);
  const std::size_t n = zero != nullptr ? static_cast<const char*>(zero) - field : width;
  return std::string(field, n);
}

}  // namespace

std::string PhonemeShape::CellLabel() const {
  return FieldText(shortName, 3);
}

std::string PhonemeShape::ShortName() const {
  return FieldText(shortName, sizeof shortName);
}

std::string PhonemeShape::LongName() const {
  return FieldText(longName, sizeof longName);
}

int FindPhonemeByKey(const std::vector<PhonemeShape>& table, int code) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<int>(table[i].keyChar) == code) return static_cast<int>(i);
  }
  return -1;
}
