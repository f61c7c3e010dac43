#include "textWords.h"

#include <cctype>
#include <utility>

namespace lipsync {

namespace {

const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string BelowThousand(unsigned n) {
  std::string out;
  if (n >= 100) {
    out = std::string(kOnes[n / 100]) + " hundred";
    n %= 100;
    if (n == 0) return out;
    out += " ";
  }
  if (n < 20) return out + kOnes[n];
  out += kTens[n / 10];
  if (n % 10 != 0) out += std::string(" ") + kOnes[n % 10];
  return out;
}

// The ordinal of a spelled number: only its last word changes.
std::string Ordinal(const std::string& spelled) {
  const std::size_t space = spelled.rfind(' ');
  const std::string head = space == std::string::npos ? "" : spelled.substr(0, space + 1);
  std::string last = space == std::string::npos ? spelled : spelled.substr(space + 1);
  static const std::pair<const char*, const char*> kIrregular[] = {
      {"one", "first"},    {"two", "second"}, {"three", "third"},   {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  for (const auto& [cardinal, ordinal] : kIrregular) {
    if (last == cardinal) return head + ordinal;
  }
  if (last.size() > 1 && last.back() == 'y') return head + last.substr(0, last.size() - 1) + "ieth";
  return head + last + "th";
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsYear(const std::string& digits, bool inFraction, const std::string& suffix) {
  if (digits.size() != 4 || inFraction || !(suffix.empty() || suffix == "s")) return false;
  const unsigned n = static_cast<unsigned>(std::stoul(digits));
  return n >= 1100 && n <= 1999 && n % 100 != 0;
}

// A year past its tenth is read "nineteen ninety eight" by most, "nineteen hundred (and)
// ninety eight" by others (espeak-ng among them).
bool MayReadHundred(const std::string& token) {
  std::string digits;
  std::size_t i = 0;
  while (i < token.size() && IsDigit(token[i])) digits += token[i++];
  const std::string suffix = token.substr(i);
  return suffix.empty() && IsYear(digits, false, suffix) && std::stoul(digits) % 100 >= 10;
}

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || u >= 0x80 || c == '\'';
}

}  // namespace

std::string SpellCardinal(std::uint64_t n) {
  if (n < 1000) return BelowThousand(static_cast<unsigned>(n));
  static const std::pair<std::uint64_t, const char*> kScales[] = {
      {1000000000ull, "billion"}, {1000000ull, "million"}, {1000ull, "thousand"}};
  std::string out;
  for (const auto& [scale, name] : kScales) {
    if (n >= scale) {
      if (!out.empty()) out += " ";
      out += SpellCardinal(n / scale) + " " + name;
      n %= scale;
    }
  }
  if (n > 0) {
    out += ' ';
    out += BelowThousand(static_cast<unsigned>(n));
  }
  return out;
}

std::string SpellNumberToken(const std::string& token) {
  std::string digits;
  std::string fraction;
  std::string suffix;
  bool inFraction = false;
  for (char c : token) {
    if (IsDigit(c) && suffix.empty()) {
      (inFraction ? fraction : digits) += c;
    } else if (c == '.' && !inFraction && suffix.empty()) {
      inFraction = true;
    } else if (c == ',' && !inFraction && suffix.empty()) {
      continue;
    } else {
      suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (digits.empty()) digits.assign(1, '0');
  // Long digit strings (phone numbers, codes) are read digit by digit.
  std::string spoken;
  if (digits.size() > 12) {
    for (char d : digits) spoken += std::string(spoken.empty() ? "" : " ") + kOnes[d - '0'];
  } else {
    const std::uint64_t n = std::stoull(digits);
    if (IsYear(digits, inFraction, suffix)) {
      const unsigned low = static_cast<unsigned>(n % 100);
      spoken = BelowThousand(static_cast<unsigned>(n / 100)) + " " +
               (low < 10 ? "oh " + BelowThousand(low) : BelowThousand(low));
    } else {
      spoken = SpellCardinal(n);
    }
  }
  if (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") {
    return Ordinal(spoken);
  }
  if (inFraction && !fraction.empty()) {
    spoken += " point";
    for (char d : fraction) spoken += std::string(" ") + kOnes[d - '0'];
  }
  if (suffix == "s")
    spoken = Ordinal(spoken).substr(0, Ordinal(spoken).size() - 2) + "s";
  else if (!suffix.empty())
    spoken += " " + suffix;
  return spoken;
}

std::vector<TextWord> SplitWords(const std::string& text) {
  std::vector<TextWord> words;
  bool pause = false;
  // A word written "?word" may be left out.
  const auto add = [&](const std::string& spoken) {
    std::size_t start = 0;
    while (start < spoken.size()) {
      std::size_t end = spoken.find(' ', start);
      if (end == std::string::npos) end = spoken.size();
      if (end > start) {
        const bool optional = spoken[start] == '?';
        const std::size_t from = optional ? start + 1 : start;
        TextWord word{spoken.substr(from, end - from), pause && !words.empty(), optional};
        word.mayPauseBefore = !word.pauseBefore && !optional && !words.empty() &&
                              (word.word == "and" || word.word == "but" || word.word == "or");
        words.push_back(std::move(word));
        pause = false;
      }
      start = end + 1;
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsDigit(c)) {
      // A number runs on through its separators and a suffix such as "st" or "s".
      std::size_t j = i;
      while (j < text.size() &&
             (IsDigit(text[j]) ||
              ((text[j] == '.' || text[j] == ',') && j + 1 < text.size() && IsDigit(text[j + 1])) ||
              (j > i && std::isalpha(static_cast<unsigned char>(text[j])) != 0))) {
        ++j;
      }
      const std::string token = text.substr(i, j - i);
      std::string spoken = SpellNumberToken(token);
      if (MayReadHundred(token)) spoken.insert(spoken.find(' '), " ?hundred ?and");
      add(spoken);
      i = j;
    } else if (IsWordChar(c) && c != '\'') {
      std::size_t j = i;
      while (j < text.size() && IsWordChar(text[j]) && !IsDigit(text[j])) ++j;
      std::string word = text.substr(i, j - i);
      while (!word.empty() && word.back() == '\'') word.pop_back();
      for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      add(word);
      i = j;
    } else {
      if (c == '%')
        add("percent");
      else if (c == '&')
        add("and");
      else if (c == '+')
        add("plus");
      else if (c == '=')
        add("equals");
      else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\'' && c != '$')
        pause = true;
      ++i;
    }
  }
  return words;
}

}  // namespace lipsync
