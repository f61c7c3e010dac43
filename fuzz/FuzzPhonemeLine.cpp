// Any line as a phoneme line: parsing never reads past the line and outlines stay finite
// or are refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PhonemeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  PhonemeShape shape;
  if (ParsePhonemeLine(line, shape)) {
    std::vector<PhonemeShape> table{shape};
    (void)FindPhonemeByKey(table, shape.keyChar);
    (void)shape.CellLabel();
    (void)shape.LongName();
  }
  return 0;
}
