#include "ViewSettings.h"

#include <charconv>

#include "LineReader.h"
#include "atomicFile.h"
#include "regularFile.h"

int ViewSettings::Load(const std::string& path) {
  // Only a regular file: a FIFO of that name must not hold up the start.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return 1;
  LineReader reader(fd);
  std::string_view line;
  while (reader.Next(line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    values[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  changed = false;
  return 0;
}

int ViewSettings::Save(const std::string& path) const {
  std::string text;
  for (const auto& [key, value] : values) text += key + "=" + value + "\n";
  if (WriteFileAtomically(path, text) != 0) return 1;
  changed = false;
  return 0;
}

std::string ViewSettings::Get(const std::string& key, const std::string& fallback) const {
  const auto found = values.find(key);
  return found == values.end() ? fallback : found->second;
}

int ViewSettings::GetInt(const std::string& key, int fallback) const {
  const auto found = values.find(key);
  if (found == values.end()) return fallback;
  const std::string& text = found->second;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return fallback;
  return value;
}

void ViewSettings::Set(const std::string& key, const std::string& value) {
  // A line break would split the entry; the key stops at its first '='.
  std::string clean;
  for (const char c : value)
    if (c != '\n' && c != '\r') clean += c;
  if (values[key] != clean) changed = true;
  values[key] = clean;
}

void ViewSettings::SetInt(const std::string& key, int value) {
  Set(key, std::to_string(value));
}
