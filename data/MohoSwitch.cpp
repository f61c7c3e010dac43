#include "MohoSwitch.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

#include "atomicFile.h"

namespace {

constexpr const char* kHeader = "MohoSwitch1";
constexpr const char* kBlanks = " \t\r\n\v\f";

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "FRAME NAME", the two separated by blanks: false for anything else.
bool SplitKeyLine(const std::string& line, long long& frame, std::string& name) {
  const std::size_t gap = line.find_first_of(kBlanks);
  if (gap == std::string::npos) return false;
  const std::size_t nameStart = line.find_first_not_of(kBlanks, gap);
  if (nameStart == std::string::npos || line.find_first_of(kBlanks, nameStart) != std::string::npos)
    return false;
  const char* first = line.data();
  const char* last = line.data() + gap;
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, frame);
  if (error != std::errc() || end != last) return false;
  name = line.substr(nameStart);
  return true;
}

}  // namespace

std::string MohoSwitchName(const PhonemeShape& shape) {
  std::string name = shape.ShortName();
  for (char& c : name)
    if (c < '!' || c > '~') c = '_';
  return name;
}

std::string MohoSwitchText(const Pdata& track, const std::vector<PhonemeShape>& table) {
  // A track read from a project may hold keys out of order; the sheet shows the first of a frame.
  std::map<int, int> byFrame;
  for (int i = 0; i < track.KeyCount(); ++i) {
    const int phoneme = track.KeyPhonemeAt(i);
    const int frame = track.KeyFrameAt(i);
    if (frame < 0 || phoneme < 0 || static_cast<std::size_t>(phoneme) >= table.size()) continue;
    byFrame.emplace(frame, phoneme);
  }
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [frame, phoneme] : byFrame) {
    const std::string name = MohoSwitchName(table[static_cast<std::size_t>(phoneme)]);
    if (name.empty()) continue;
    text += std::to_string(static_cast<long long>(frame) + 1) + " " + name + "\n";
  }
  return text;
}

int WriteMohoSwitch(const std::string& path, const Pdata& track,
                    const std::vector<PhonemeShape>& table) {
  return WriteFileAtomically(path, MohoSwitchText(track, table));
}

int ReadMohoSwitch(std::istream& in, const std::vector<PhonemeShape>& table, int frameCount,
                   MohoSwitchImport& out) {
  out = MohoSwitchImport{};
  std::vector<std::string> names;
  for (const PhonemeShape& shape : table) names.push_back(Lower(MohoSwitchName(shape)));
  std::map<int, int> keys;
  bool headerSeen = false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string text = Trimmed(line);
    // A byte-order mark some editors put in front of the first line.
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text = Trimmed(text.substr(3));
    if (text.empty()) continue;
    if (!headerSeen) {
      if (text != kHeader) {
        out.line = number;
        out.lineText = text;
        return mohoNoHeader;
      }
      headerSeen = true;
      continue;
    }
    long long mohoFrame = 0;
    std::string name;
    if (!SplitKeyLine(text, mohoFrame, name)) {
      out.line = number;
      out.lineText = text;
      return mohoBadLine;
    }
    ++out.keyLines;
    const auto found = std::find(names.begin(), names.end(), Lower(name));
    if (found == names.end()) {
      ++out.unknownKeys;
      if (std::find(out.unknownNames.begin(), out.unknownNames.end(), name) ==
          out.unknownNames.end())
        out.unknownNames.push_back(name);
      continue;
    }
    const long long frame = mohoFrame - 1;
    if (frame < 0 || frame >= frameCount) {
      ++out.outsideKeys;
      continue;
    }
    keys[static_cast<int>(frame)] = static_cast<int>(found - names.begin());
  }
  if (!headerSeen) {
    out.line = 0;
    return mohoNoHeader;
  }
  for (const auto& [frame, phoneme] : keys) out.keys.push_back({frame, phoneme});
  return mohoRead;
}

int ReadMohoSwitchFile(const std::string& path, const std::vector<PhonemeShape>& table,
                       int frameCount, MohoSwitchImport& out) {
  // A FIFO or a device would block the open or never end a line.
  std::error_code error;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    out = MohoSwitchImport{};
    return mohoCannotOpen;
  }
  return ReadMohoSwitch(in, table, frameCount, out);
}
