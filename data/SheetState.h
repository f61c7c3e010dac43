#pragma once

#include <cstdint>

// The process-wide editing state that every part of the program reads.
struct SheetStateRecord {
  std::int32_t phonemeCount = 0;  // also the mark for "no phoneme"
  std::int32_t firstFrame = 0;    // frame shown in the leftmost cell
  std::int32_t frameCount = 0;    // 0: no recording loaded
  float fps = 25.0f;
  std::int32_t cursorCell = 0;  // 0 to 9
};

extern SheetStateRecord SheetState;

inline std::int32_t CursorFrame() {
  return SheetState.firstFrame + SheetState.cursorCell;
}
