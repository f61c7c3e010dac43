#include "sheetNavigation.h"

#include <algorithm>

#include "SheetState.h"

namespace {

int LastFirstFrame() {
  return std::max(0, SheetState.frameCount - 9);
}

}  // namespace

StepOutcome StepCursor(int delta) {
  const int old = SheetState.firstFrame;
  int cell = SheetState.cursorCell + delta;
  if (cell < 0) {
    cell = 0;
    SheetState.firstFrame -= 1;
  } else if (cell > 9) {
    cell = 9;
    SheetState.firstFrame += 1;
  }
  if (SheetState.firstFrame > SheetState.frameCount - 9) {
    SheetState.firstFrame = SheetState.frameCount == 0 ? 0 : SheetState.frameCount - 9;
  }
  if (SheetState.firstFrame < 0) SheetState.firstFrame = 0;
  return {cell, SheetState.firstFrame != old};
}

bool PageBack() {
  if (SheetState.frameCount <= 9) return false;
  SheetState.firstFrame = std::max(0, SheetState.firstFrame - 10);
  return true;
}

bool PageForward() {
  if (SheetState.frameCount <= 9) return false;
  SheetState.firstFrame = std::min(LastFirstFrame(), SheetState.firstFrame + 10);
  return true;
}

void GotoStart() {
  SheetState.firstFrame = 0;
}

bool GotoEnd() {
  if (SheetState.frameCount <= 9) return false;
  SheetState.firstFrame = SheetState.frameCount - 9;
  return true;
}

void CentreOnFrame(int frame) {
  int c = frame;
  if (c > SheetState.frameCount - 4) c = SheetState.frameCount - 4;
  if (c < 5) c = 5;
  SheetState.firstFrame = c - 5;
  SheetState.cursorCell = 5;
}
