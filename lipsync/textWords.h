#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

// A word of the dialogue as the dictionary spells it, and whether punctuation stood before it
// (a place where the speaker may pause).
struct TextWord {
  std::string word;
  bool pauseBefore = false;
  // A word the speaker may leave out: the "hundred" of "nineteen (hundred) ninety eight".
  bool optional = false;
  // A word speakers often pause before where the text has no punctuation: "and", "but" and
  // "or" starting a phrase of their own ("a cup of tea | and a bun").
  bool mayPauseBefore = false;
};

// Lower-case words of the text: digits spoken ("42" -> "forty two", "1984" -> "nineteen eighty
// four", "3.5" -> "three point five", "2nd" -> "second"), "%" and "&" as words, apostrophes
// inside words kept, other punctuation marking a pause, a conjunction a possible one.
std::vector<TextWord> SplitWords(const std::string& text);

// The spoken words of a whole number below a trillion.
std::string SpellCardinal(std::uint64_t n);

// The spoken form of the digits of a token such as "42", "1,000", "3.5", "1999", "21st".
std::string SpellNumberToken(const std::string& token);

}  // namespace lipsync
