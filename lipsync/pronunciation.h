#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lipsync {

using Pronunciation = std::vector<std::string>;

// Reads the pronunciations of only `words` from a CMU-style dictionary ("word PH PH",
// alternatives as "word(2) ..."). False when the file cannot be read.
bool LookUpDictionary(const std::string& path, const std::set<std::string>& words,
                      std::map<std::string, std::vector<Pronunciation>>& found);

// Phone to shape name, one "PHONE SHAPE" a line; '#' starts a comment. False when unreadable.
bool ReadPhonemap(const std::string& path, std::map<std::string, std::string>& phoneToShape);

}  // namespace lipsync
