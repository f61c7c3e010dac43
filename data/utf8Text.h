#pragma once

#include <cstddef>
#include <string>

// The longest start of `text` of at most `maxBytes` bytes that ends on a whole UTF-8
// character, so a cut never leaves half a character behind.
std::string Utf8Prefix(const std::string& text, std::size_t maxBytes);
