#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SphinxAligner.h"

namespace {

std::vector<lipsync::AlignedPhone> PhonesOf(const std::string& text) {
  std::vector<lipsync::AlignedPhone> phones;
  std::istringstream in(text);
  std::string phone;
  int at = 0;
  while (in >> phone) {
    phones.push_back({phone, at, at + 5});
    at += 5;
  }
  return phones;
}

}  // namespace

TEST(SphinxAligner, AnLAfterAVowelAndBeforeNoVowelIsDark) {
  struct Case {
    const char* phones;
    std::size_t at;
    bool dark;
  };
  const Case cases[] = {
      {"W ER L D", 2, true},      // world
      {"B EH L T SIL", 2, true},  // belt
      {"P AO L", 2, true},        // Paul, at the end
      {"P AO L SIL", 2, true},    // Paul, before a pause
      {"L AY T", 0, false},       // light: the l starts the word
      {"B L UW", 1, false},       // blue: after a consonant
      {"HH EH L OW", 2, false},   // hello: a vowel follows
      {"W ER L D", 1, false},     // not an l
      {"SIL L AY", 1, false},     // after a pause
      {"AH L", 5, false},         // past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lipsync::IsDarkL(PhonesOf(c.phones), c.at), c.dark) << c.phones << " @" << c.at;
  }
}
