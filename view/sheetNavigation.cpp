#include "sheetNavigation.h"

#include <algorithm>

#include "SheetState.h"
#include "sheetLayout.h"

namespace {

int LastFirstFrame() {
  return std::max(0, SheetState.frameCount - sheet::kLastCell);
}

}  // namespace

StepOutcome StepCursor(int delta) {
  const int old = SheetState.firstFrame;
  int cell = SheetState.cursorCell + delta;
  if (cell < 0) {
    cell = 0;
    SheetState.firstFrame -= 1;
  } else if (cell > sheet::kLastCell) {
    cell = sheet::kLastCell;
    SheetState.firstFrame += 1;
  }
  if (SheetState.firstFrame > SheetState.frameCount - sheet::kLastCell) {
    SheetState.firstFrame =
        SheetState.frameCount == 0 ? 0 : SheetState.frameCount - sheet::kLastCell;
  }
  if (SheetState.firstFrame < 0) SheetState.firstFrame = 0;
  return {cell, SheetState.firstFrame != old};
}

bool PageBack() {
  if (SheetState.frameCount < sheet::kCells) return false;
  SheetState.firstFrame = std::max(0, SheetState.firstFrame - sheet::kCells);
  return true;
}

bool PageForward() {
  if (SheetState.frameCount < sheet::kCells) return false;
  SheetState.firstFrame = std::min(LastFirstFrame(), SheetState.firstFrame + sheet::kCells);
  return true;
}

void GotoStart() {
  SheetState.firstFrame = 0;
}

bool GotoEnd() {
  if (SheetState.frameCount < sheet::kCells) return false;
  SheetState.firstFrame = SheetState.frameCount - sheet::kLastCell;
  return true;
}

void CentreOnFrame(int frame) {
  int c = frame;
  const int centre = sheet::kCentreCell;
  if (c > SheetState.frameCount - (sheet::kLastCell - centre))
    c = SheetState.frameCount - (sheet::kLastCell - centre);
  if (c < centre) c = centre;
  SheetState.firstFrame = c - centre;
  SheetState.cursorCell = centre;
}
