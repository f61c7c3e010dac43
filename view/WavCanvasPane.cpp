#include "WavCanvasPane.h"

#include "PhonemeFile.h"
#include "SheetState.h"
#include "sheetLayout.h"

using namespace sheet;

WavCanvasPane::WavCanvasPane()
    : greyPen(colorGrey, 1),
      tintPen(colorTint, 1),
      blackPen(colorBlack, 1),
      whitePen(colorWhite, 1),
      redPen(colorRed, 4),
      hatchBrush(colorTint, vFillStyle::CrossHatch),
      hollowBrush(colorWhite, vFillStyle::Hollow),
      whiteBrush(colorWhite, vFillStyle::Solid),
      labelFont(vFontFamily::FixedSystem, 10),
      timeLabelFont(labelFont) {
  ChooseTimeLabelFont();
  currentPhoneme = SheetState.phonemeCount;
  track.window.fill(SheetState.phonemeCount);
}

WavCanvasPane::~WavCanvasPane() = default;

int WavCanvasPane::LoadPhonemeFile(const std::string& path) {
  const int result = ReadPhonemeFile(path, phonemeTable);
  // A failed load leaves an empty table, so nothing later reads an unfilled record.
  SheetState.phonemeCount = static_cast<int>(phonemeTable.size());
  currentPhoneme = SheetState.phonemeCount;
  track.window.fill(SheetState.phonemeCount);
  ForgetShownCells();
  return result;
}

void WavCanvasPane::Redraw(int, int, int, int) {
  DrawSheet();
  MoveCursorTo(CursorX(SheetState.cursorCell));
}

void WavCanvasPane::Resize(int, int) {}
void WavCanvasPane::MouseDown(int, int, int) {}
void WavCanvasPane::MouseMove(int, int, int) {}

void WavCanvasPane::MouseUp(int x, int, int button) {
  if (button != 1 || x < kFirstColumn || x > kLastColumn) return;
  previousCell = SheetState.cursorCell;
  MoveCursorTo(x);
  if (SheetState.cursorCell != previousCell) {
    FetchCursorPhoneme();
    DrawMouthShape();
    if (cursorMoved) cursorMoved();
  }
}

void WavCanvasPane::FetchCursorPhoneme() {
  currentPhoneme = track.window[static_cast<std::size_t>(SheetState.cursorCell)];
}

int WavCanvasPane::SyncWindow() {
  if (windowOrigin == SheetState.firstFrame) return 0;
  if (track.StoreWindow(windowOrigin) != 0) {
    // The window still holds windowOrigin's frames: show those rather than the wrong ones.
    SheetState.firstFrame = windowOrigin;
    return 1;
  }
  track.LoadWindow(SheetState.firstFrame);
  windowOrigin = SheetState.firstFrame;
  return 0;
}

int WavCanvasPane::EditCursorPhoneme(int value, int kind) {
  if (SyncWindow() != 0) return 1;
  const int n = SheetState.phonemeCount;
  switch (kind) {
    case editSet:
      currentPhoneme = value;
      break;
    case editNext:
      currentPhoneme = currentPhoneme + 1 > n ? 0 : currentPhoneme + 1;
      break;
    case editPrevious:
      currentPhoneme = currentPhoneme - 1 < 0 ? n : currentPhoneme - 1;
      break;
    case editClear:
      currentPhoneme = n;
      break;
    default:
      break;
  }
  if (kind == editFetch) {
    currentPhoneme = track.window[static_cast<std::size_t>(SheetState.cursorCell)];
    return 0;
  }
  return SetCursorCell(currentPhoneme);
}

int WavCanvasPane::CommitWindow(int frame) {
  return track.StoreWindow(frame) != 0 ? 1 : 0;
}

int WavCanvasPane::ClearTrack() {
  // A new project: its history starts empty.
  history.Clear();
  if (track.Clear() == 2) return 1;
  track.LoadWindow(0);
  windowOrigin = 0;
  return 0;
}

void WavCanvasPane::ReloadWindow() {
  track.LoadWindow(SheetState.firstFrame);
  windowOrigin = SheetState.firstFrame;
}

void WavCanvasPane::RefreshSheet() {
  // A window that cannot be stored puts firstFrame back: that comes before anything is drawn.
  SyncWindow();
  DrawSheet();
  MoveCursorTo(CursorX(SheetState.cursorCell));
  FetchCursorPhoneme();
  DrawMouthShape();
}
