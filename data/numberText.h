#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Number text that reads and writes the dot whatever the C library's locale says: the files,
// the frame rate field and the labels must mean the same on every desktop.

// Reads an int the way "%i" does in the C locale: leading white space, a sign, 0x for
// hexadecimal, a leading 0 for octal. Returns the characters used, or 0 when there is no
// number or it does not fit an int.
std::size_t ReadIntText(std::string_view text, int& value);

// Reads a float the way "%f" does in the C locale (decimal or 0x hexadecimal, exponent, inf,
// infinity, nan; out of range gives inf or 0). Returns the characters used, or 0 when there
// is no number.
std::size_t ReadFloatText(std::string_view text, float& value);

// "%.*f" in the C locale.
std::string FixedText(double value, int decimals);

// Appends "%i" of `value` to `out`.
void AppendInt(std::string& out, int value);
