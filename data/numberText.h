#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Number text that reads and writes the dot whatever the C library's locale says: the files,
// the frame rate field and the labels must mean the same on every desktop.

// Reads an int the way "%i" does in the C locale: leading white space, a sign, 0x for
// hexadecimal, a leading 0 for octal. Returns the characters used, or 0 when there is no
// number or it does not fit an int.
inline std::size_t ReadIntText(std::string_view text, int& value);
std::size_t ReadIntTextInGeneral(std::string_view text, int& value);

// Reads a float the way "%f" does in the C locale (decimal or 0x hexadecimal, exponent, inf,
// infinity, nan; out of range gives inf or 0). Returns the characters used, or 0 when there
// is no number.
std::size_t ReadFloatText(std::string_view text, float& value);

// "%.*f" in the C locale.
std::string FixedText(double value, int decimals);

// Appends "%i" of `value` to `out`.
void AppendInt(std::string& out, int value);

// Most numbers in a project file are plain decimals: those are read here, in line.
inline std::size_t ReadIntText(std::string_view text, int& value) {
  if (text.empty() || text[0] < '1' || text[0] > '9') return ReadIntTextInGeneral(text, value);
  std::uint64_t plain = 0;
  std::size_t n = 0;
  const std::size_t digits = text.size() < 10 ? text.size() : 10;
  while (n < digits && text[n] >= '0' && text[n] <= '9') {
    plain = plain * 10 + static_cast<std::uint64_t>(text[n] - '0');
    ++n;
  }
  // Eleven digits or more, or ten past the range, do not fit an int.
  if (n < text.size() && text[n] >= '0' && text[n] <= '9') return 0;
  if (plain > 2147483647u) return 0;
  value = static_cast<int>(plain);
  return n;
}
