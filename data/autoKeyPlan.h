#pragma once

#include <string>
#include <vector>

#include "Pdata.h"

// The frames an auto-key covers, [first, end).
struct FrameRange {
  int first;
  int end;
  bool Empty() const { return end <= first; }
};

enum AutoKeyRangeChoice { rangeWhole = 0, rangeLocations = 1, rangeVisible = 2 };

// The frames of a range choice within the recording's frames 0 to frameCount - 1: the whole
// recording, location 1 up to location 2 (as the Loc1-to-Loc2 play runs), or the visible cells.
FrameRange AutoKeyRange(int choice, int frameCount, int loc1, int loc2, int firstFrame, int cells);

// Fill only: the existing keys stay, a generated key lands only on a frame without one.
std::vector<PhonemeKey> FillEmptyFrames(const std::vector<PhonemeKey>& existing,
                                        const std::vector<PhonemeKey>& generated);

// True when the text holds nothing but blanks and line ends.
bool IsBlankText(const std::string& text);

// The words one to a line, for a notice.
std::string WordList(const std::vector<std::string>& words);
