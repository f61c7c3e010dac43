#include <gtest/gtest.h>

#include "utf8Text.h"

TEST(Utf8Text, PrefixNeverSplitsACharacter) {
  struct Case {
    std::string text;
    std::size_t maxBytes;
    std::string prefix;
  };
  const std::string ae = "\xC3\xA4";            // two bytes
  const std::string euro = "\xE2\x82\xAC";      // three
  const std::string clef = "\xF0\x9D\x84\x9E";  // four
  for (const Case& c : {
           Case{"short", 79, "short"},
           Case{"abcdef", 3, "abc"},
           Case{"a" + ae + ae, 2, "a"},
           Case{"a" + ae + ae, 3, "a" + ae},
           Case{ae + ae, 4, ae + ae},
           Case{euro + "x", 2, ""},
           Case{"x" + euro, 3, "x"},
           Case{"x" + clef, 4, "x"},
           Case{"x" + clef, 5, "x" + clef},
           Case{std::string(80, 'a'), 79, std::string(79, 'a')},
       }) {
    EXPECT_EQ(Utf8Prefix(c.text, c.maxBytes), c.prefix) << c.text << " " << c.maxBytes;
  }
}
