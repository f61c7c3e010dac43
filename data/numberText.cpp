#include "numberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `text` at `at` starts with the lower-case `word`, in any case.
bool StartsWithWord(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

std::size_t SkipSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

// Adds to a saturating exponent: only its sign and rough size matter past the float range.
long long Saturate(long long value) {
  constexpr long long kLimit = 1'000'000'000;
  return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
}

}  // namespace

std::size_t ReadIntTextInGeneral(std::string_view text, int& value) {
  std::size_t at = SkipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !IsDigit(text[at])) return 0;
  unsigned base = 10;
  if (text[at] == '0') {
    ++at;
    base = 8;
    // "0x" with no hexadecimal digit after it is still the number 0, the x used.
    if (at < text.size() && Lower(text[at]) == 'x') {
      ++at;
      base = 16;
    }
  }
  const std::uint64_t limit = negative
                                  ? std::uint64_t{1} << 31
                                  : static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && Lower(c) >= 'a' && Lower(c) <= 'f') {
      digit = static_cast<unsigned>(Lower(c) - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return 0;
  }
  value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<int>(magnitude);
  return at;
}

std::size_t ReadFloatText(std::string_view text, float& value) {
  std::size_t at = SkipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const auto signedResult = [&](float magnitude) { value = negative ? -magnitude : magnitude; };
  if (StartsWithWord(text, at, "nan")) {
    signedResult(std::numeric_limits<float>::quiet_NaN());
    return at + 3;
  }
  if (StartsWithWord(text, at, "inf")) {
    at += 3;
    // Once "infinity" has begun it must be whole.
    if (at < text.size() && Lower(text[at]) == 'i') {
      if (!StartsWithWord(text, at, "inity")) return 0;
      at += 5;
    }
    signedResult(std::numeric_limits<float>::infinity());
    return at;
  }
  bool hex = false;
  if (at + 1 < text.size() && text[at] == '0' && Lower(text[at + 1]) == 'x') {
    hex = true;
    at += 2;
  }
  const auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
  const std::size_t mantissaStart = at;
  // The size of the number, as a power of the digit base, decides where an out-of-range
  // value went: above the range gives inf, below it 0.
  long long order = 0;
  bool seenNonZero = false;
  std::size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) {
    if (text[at] != '0') seenNonZero = true;
    if (seenNonZero) order = Saturate(order + 1);
    ++at;
    ++digits;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) {
      if (!seenNonZero) {
        if (text[at] != '0')
          seenNonZero = true;
        else
          order = Saturate(order - 1);
      }
      ++at;
      ++digits;
    }
  }
  if (digits == 0 && !(hex && at > mantissaStart)) return 0;
  const std::size_t mantissaEnd = at;
  long long exponent = 0;
  std::size_t exponentEnd = mantissaEnd;
  const char mark = hex ? 'p' : 'e';
  // An exponent mark and sign are used even when no digit follows them.
  if (at < text.size() && Lower(text[at]) == mark && digits > 0) {
    ++at;
    bool exponentNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
      exponentNegative = text[at++] == '-';
    bool exponentDigits = false;
    while (at < text.size() && IsDigit(text[at])) {
      exponent = Saturate(exponent * 10 + (text[at] - '0'));
      ++at;
      exponentDigits = true;
    }
    if (exponentNegative) exponent = -exponent;
    exponentEnd = exponentDigits ? at : mantissaEnd;
  }
  if (digits == 0) {
    signedResult(0.0f);
    return at;
  }
  float magnitude = 0.0f;
  const char* first = text.data() + mantissaStart;
  const auto [end, error] =
      std::from_chars(first, text.data() + exponentEnd, magnitude,
                      hex ? std::chars_format::hex : std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    const long long scale = hex ? Saturate(order * 4 + exponent) : Saturate(order + exponent);
    magnitude = scale > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (error != std::errc{}) {
    return 0;
  }
  signedResult(magnitude);
  return at;
}

std::string FixedText(double value, int decimals) {
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc{}) return {};
  return std::string(text, end);
}

void AppendInt(std::string& out, int value) {
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error == std::errc{}) out.append(text, end);
}
