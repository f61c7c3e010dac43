#include <cstdio>

#include "SheetState.h"
#include "WavCanvasPane.h"
#include "frameMath.h"
#include "sheetLayout.h"

using namespace sheet;

namespace {

bool SameAction(const PreviewAction& a, const PreviewAction& b) {
  return a.kind == b.kind && a.frame == b.frame && a.startFrame == b.startFrame &&
         a.endFrame == b.endFrame && a.from == b.from && a.to == b.to;
}

}  // namespace

void WavCanvasPane::DrawSheet() {
  previewCurrent = false;
  SetBrush(hatchBrush);
  greyPen.SetWidth(1);
  tintPen.SetWidth(1);
  SetPen(greyPen);
  for (int i = 0; i < kCells; ++i) {
    const int x = kDividerX + kCellWidth * i;
    DrawLine(x, 1, x, 25);
    DrawLine(x, 125, x, 180);
  }
  greyPen.SetWidth(4);
  SetPen(greyPen);
  DrawRectangle(2, 2, 149, 149);
  greyPen.SetWidth(3);
  SetPen(greyPen);
  SetBrush(hollowBrush);
  DrawRectangle(150, 0, 543, 25);
  DrawRectangle(150, 125, 543, 25);
  DrawRectangle(1, 150, 692, 30);
  DrawLine(693, 25, 693, 125);
  DrawFrameLabels();
  if (SheetState.frameCount != 0) DrawWaveStrip();
  if (currentPhoneme != SheetState.phonemeCount) DrawMouthShape();
  DrawCellLabels();
}

void WavCanvasPane::DrawFrameLabels() {
  // Cleared with a 1-pixel pen, so the grey frame work around the boxes stays intact.
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  for (int i = 0; i < kCells; ++i) {
    DrawRectangle(CellLeft(i), 3, 48, 19);
    DrawRectangle(CellLeft(i), 128, 48, 19);
  }
  SetPen(tintPen);
  SetFont(labelFont);
  for (int i = 0; i < kCells; ++i) {
    const int f = SheetState.firstFrame + i;
    const int centre = kLabelCentre + kCellWidth * i;
    const std::string time = FrameTimeLabel(f, SheetState.fps);
    DrawText(centre - TextWidth(time) / 2, 20, time);
    const std::string number = std::to_string(f);
    DrawText(centre - TextWidth(number) / 2, 145, number);
  }
}

void WavCanvasPane::DrawWaveStrip() {
  greyPen.SetWidth(1);
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  DrawRectangle(153, 26, 539, 97);
  SetBrush(hatchBrush);
  tintPen.SetWidth(1);
  SetPen(tintPen);
  for (int i = 0; i < kCells; ++i) {
    const int x = 178 + kCellWidth * i;
    DrawLine(x, 25, x, 125);
  }
  SetScale(1, kSubColumns);
  blackPen.SetWidth(1);
  SetPen(blackPen);
  const int base = kWaveRow * kSubColumns;
  const int subColumnsPerCell = kCellWidth * kSubColumns;
  const std::uint32_t rate = clip.sampleRate;
  for (int i = 0; i < kCells; ++i) {
    const int frame = SheetState.firstFrame + i;
    const int x0 = CellLeft(i) + 1;
    for (int j = 0; j < subColumnsPerCell; ++j) {
      const int x = x0 * kSubColumns + j;
      if (x / kSubColumns > kWaveLastColumn) break;
      int v = clip.GetSample(WaveSampleFrame(frame, j, rate, SheetState.fps));
      if (v > 100) v = 240;
      if (v < -100) v = -240;
      if (v != 0) {
        DrawLine(x, base, x, base - v);
      } else {
        DrawPoint(x, base);
      }
    }
  }
  SetScale(1, 1);
}

void WavCanvasPane::DrawCellLabels() {
  SyncWindow();
  whitePen.SetWidth(3);
  SetBrush(whiteBrush);
  SetFont(labelFont);
  for (int i = 0; i < kCells; ++i) {
    const int p = track.window[static_cast<std::size_t>(i)];
    SetPen(whitePen);
    DrawRectangle(CellLeft(i), 153, 50, 24);
    if (IsPhoneme(p)) {
      const std::string label = phonemeTable[static_cast<std::size_t>(p)].CellLabel();
      SetPen(greyPen);
      DrawText(kPhonemeCentre + kCellWidth * i - TextWidth(label) / 2, 179, label);
    }
  }
}

void WavCanvasPane::DrawCursorCell() {
  const int c = SheetState.cursorCell;
  whitePen.SetWidth(3);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  DrawRectangle(CellLeft(c), 153, 50, 24);
  track.window[static_cast<std::size_t>(c)] = currentPhoneme;
  if (IsPhoneme(currentPhoneme)) {
    const std::string label = phonemeTable[static_cast<std::size_t>(currentPhoneme)].CellLabel();
    SetPen(blackPen);
    SetFont(labelFont);
    DrawText(kPhonemeCentre + kCellWidth * c - TextWidth(label) / 2, 179, label);
  }
  MoveCursorTo(CursorX(c));
}

void WavCanvasPane::MoveCursorTo(int x) {
  const int c = SheetState.cursorCell;
  whitePen.SetWidth(3);
  SetPen(whitePen);
  SetBrush(hollowBrush);
  DrawRectangle(CellLeft(c), 153, 50, 24);
  DrawRectangle(CellLeft(c), 3, 50, 19);
  blackPen.SetWidth(3);
  SetPen(blackPen);
  const int n = CellUnderColumn(x);
  SheetState.cursorCell = n;
  DrawRectangle(CellLeft(n), 153, 50, 24);
  DrawRectangle(CellLeft(n), 3, 50, 19);
  blackPen.SetWidth(1);
  whitePen.SetWidth(1);
}

void WavCanvasPane::ClearMouthBox() {
  previewCurrent = false;
  greyPen.SetWidth(4);
  SetPen(greyPen);
  SetBrush(hatchBrush);
  DrawRectangle(2, 2, 149, 149);
}

void WavCanvasPane::DrawOutline(const ShapePoint p[6]) {
  SetPen(redPen);
  // Coordinates are cut toward zero just before they are drawn.
  const auto line = [this](ShapePoint a, ShapePoint b) {
    DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
             static_cast<int>(b.y));
  };
  line(p[0], p[1]);
  line(p[1], p[2]);
  line(p[2], p[3]);
  line(p[3], p[4]);
  line(p[4], p[5]);
  line(p[0], p[5]);
}

void WavCanvasPane::DrawMouthShape() {
  ClearMouthBox();
  if (IsPhoneme(currentPhoneme)) {
    DrawOutline(phonemeTable[static_cast<std::size_t>(currentPhoneme)].outline);
  }
}

void WavCanvasPane::DrawBlendedMouth(int frame, int startFrame, int endFrame, int from, int to) {
  ClearMouthBox();
  SetPen(redPen);
  if (!IsPhoneme(from) || !IsPhoneme(to)) return;
  ShapePoint points[6];
  if (!BlendOutline(phonemeTable[static_cast<std::size_t>(from)].outline,
                    phonemeTable[static_cast<std::size_t>(to)].outline, frame, startFrame, endFrame,
                    points)) {
    return;
  }
  DrawOutline(points);
}

void WavCanvasPane::UpdateMouthPreview(int mode, int frame) {
  const PreviewAction action =
      StepMouthPreview(preview, track, mode, frame, SheetState.phonemeCount);
  if (mode < 0) previewCurrent = false;
  if (action.kind == PreviewAction::Nothing) return;
  // A step that shows what the box already shows draws nothing, so nothing is repainted.
  if (previewCurrent && SameAction(action, previewShown) &&
      (action.kind != PreviewAction::Single || currentPhoneme == action.from)) {
    return;
  }
  if (action.kind == PreviewAction::Single) {
    currentPhoneme = action.from;
    DrawMouthShape();
  } else {
    DrawBlendedMouth(action.frame, action.startFrame, action.endFrame, action.from, action.to);
  }
  previewShown = action;
  previewCurrent = true;
}
