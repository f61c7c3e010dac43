#pragma once

#include <map>
#include <string>

// The name of the file beside Pelko.ini that keeps the editor's view choices (zoom, sound while
// stepping, the auto-key language, ...), so Pelko.ini keeps its five lines.
inline constexpr const char kViewSettingsFile[] = "Pelko-view.ini";

// View choices as `key=value` lines. Unknown keys are kept and written back, so an older or
// newer editor sharing the folder does not lose the other's choices.
class ViewSettings {
 public:
  // 0 when read; 1 when the file is missing or unreadable (the values stay as they were).
  int Load(const std::string& path);
  // Writes every value, replacing the file atomically: 0 on success, 1 otherwise.
  int Save(const std::string& path) const;

  std::string Get(const std::string& key, const std::string& fallback) const;
  // The value as a whole number, or `fallback` when it is missing or not a number.
  int GetInt(const std::string& key, int fallback) const;
  void Set(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  // True once a value was set since the last Load or Save, so an untouched choice writes no file.
  bool Changed() const { return changed; }

 private:
  std::map<std::string, std::string> values;
  mutable bool changed = false;
};
