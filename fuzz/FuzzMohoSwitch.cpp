#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "MohoSwitch.h"
#include "PhonemeFile.h"

namespace {

std::vector<PhonemeShape> Table() {
  std::vector<PhonemeShape> table;
  for (const char* line : {"r rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>",
                           "a AI Open_AI <0.2,0>,<0,0.4>,<0,-1.6>,<0,0.4>,<-0.2,0>"}) {
    PhonemeShape shape;
    if (ParsePhonemeLine(line, shape)) table.push_back(shape);
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<PhonemeShape> table = Table();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  MohoSwitchImport got;
  if (ReadMohoSwitch(in, table, 100, got) != mohoRead) return 0;
  // What was read is in the clip, in order, one key a frame, with phonemes of the table.
  int previous = -1;
  for (const PhonemeKey& key : got.keys) {
    if (key.frame <= previous || key.frame >= 100 || key.phoneme < 0 ||
        key.phoneme >= static_cast<int>(table.size()))
      __builtin_trap();
    previous = key.frame;
  }
  return 0;
}
