#include "pronunciation.h"

#include <fstream>
#include <sstream>

namespace lipsync {

bool LookUpDictionary(const std::string& path, const std::set<std::string>& words,
                      std::map<std::string, std::vector<Pronunciation>>& found) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string word = line.substr(0, space);
    const std::size_t paren = word.find('(');
    if (paren != std::string::npos) word.resize(paren);
    if (words.count(word) == 0) continue;
    std::istringstream phones(line.substr(space + 1));
    Pronunciation p;
    for (std::string phone; phones >> phone;) {
      // Stress digits belong to other dictionaries of the same phone set.
      while (!phone.empty() && phone.back() >= '0' && phone.back() <= '9') phone.pop_back();
      p.push_back(phone);
    }
    if (!p.empty()) found[word].push_back(std::move(p));
  }
  return true;
}

bool ReadPhonemap(const std::string& path, std::map<std::string, std::string>& phoneToShape) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    std::string phone;
    std::string shape;
    if (fields >> phone >> shape) phoneToShape[phone] = shape;
  }
  return true;
}

}  // namespace lipsync
