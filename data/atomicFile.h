#pragma once

#include <string>

// Writes `text` to a temporary file beside `path`, then renames it over `path`: the file is
// written whole or not at all. 0 on success, 1 on any failure (the old file stays).
int WriteFileAtomically(const std::string& path, const std::string& text);
