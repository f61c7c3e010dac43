#include "autoKeyPlan.h"

#include <algorithm>
#include <cctype>

FrameRange AutoKeyRange(int choice, int frameCount, int loc1, int loc2, int firstFrame, int cells) {
  FrameRange range{0, frameCount};
  if (choice == rangeLocations) range = {loc1, loc2};
  if (choice == rangeVisible) range = {firstFrame, firstFrame + cells};
  range.first = std::clamp(range.first, 0, std::max(0, frameCount));
  range.end = std::clamp(range.end, 0, std::max(0, frameCount));
  return range;
}

std::vector<PhonemeKey> FillEmptyFrames(const std::vector<PhonemeKey>& existing,
                                        const std::vector<PhonemeKey>& generated) {
  const auto earlier = [](const PhonemeKey& a, const PhonemeKey& b) { return a.frame < b.frame; };
  std::vector<PhonemeKey> sorted = existing;
  std::stable_sort(sorted.begin(), sorted.end(), earlier);
  std::vector<PhonemeKey> merged = sorted;
  for (const PhonemeKey& k : generated) {
    if (!std::binary_search(sorted.begin(), sorted.end(), k, earlier)) merged.push_back(k);
  }
  std::stable_sort(merged.begin(), merged.end(), earlier);
  return merged;
}

bool IsBlankText(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string WordList(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& w : words) list += "\n  " + w;
  return list;
}
