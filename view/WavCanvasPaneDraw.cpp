#include <algorithm>
#include <array>

#include "SheetState.h"
#include "WavCanvasPane.h"
#include "frameMath.h"
#include "sheetLayout.h"

using namespace sheet;

namespace {

void Draw(vCanvasPane& c, const Box& b) {
  c.DrawRectangle(b.x, b.y, b.w, b.h);
}

bool SameAction(const PreviewAction& a, const PreviewAction& b) {
  return a.kind == b.kind && a.frame == b.frame && a.startFrame == b.startFrame &&
         a.endFrame == b.endFrame && a.from == b.from && a.to == b.to;
}

}  // namespace

void WavCanvasPane::ChooseTimeLabelFont() {
  // Every label is six characters of digits and a point; fixed pitch puts each glyph in the
  // same place, so the union of each glyph repeated six times bounds every label's ink.
  const std::string glyphs = "0123456789.";
  for (int points = kTimeLabelLargest; points >= kTimeLabelSmallest; --points) {
    timeLabelFont = vFont(vFontFamily::FixedSystem, points);
    SetFont(timeLabelFont);
    bool fits = true;
    for (char g : glyphs) {
      const std::string label(6, g);
      const InkBox ink = TextInk(label);
      if (ink.left > ink.right) continue;
      const int x = kLabelCentre - TextWidth(label) / 2 - kBoxLeft;
      if (x + ink.left < kTimeInkLeft || x + ink.right > kTimeInkRight ||
          kTimeBaseline + ink.top < kTimeInkTop || kTimeBaseline + ink.bottom > kTimeInkBottom) {
        fits = false;
        break;
      }
    }
    if (fits) break;
  }
  SetFont(labelFont);
}

void WavCanvasPane::DrawSheet() {
  SyncWindow();
  previewCurrent = false;
  SetBrush(hatchBrush);
  greyPen.SetWidth(1);
  tintPen.SetWidth(1);
  SetPen(greyPen);
  for (int i = 0; i < kCells; ++i) {
    const int x = kDividerX + kCellWidth * i;
    DrawLine(x, kDividerTop, x, kDividerTimeEnd);
    DrawLine(x, kDividerLow, x, kDividerLowEnd);
  }
  greyPen.SetWidth(kMouthPen);
  SetPen(greyPen);
  Draw(*this, kMouthBox);
  greyPen.SetWidth(kStripPen);
  SetPen(greyPen);
  SetBrush(hollowBrush);
  Draw(*this, kTimeStrip);
  Draw(*this, kNumberStrip);
  Draw(*this, kPhonemeStrip);
  DrawLine(kWaveEdgeX, kWaveEdgeTop, kWaveEdgeX, kWaveEdgeBottom);
  DrawFrameLabels();
  if (SheetState.frameCount != 0) DrawWaveStrip();
  if (currentPhoneme != SheetState.phonemeCount) DrawMouthShape();
  DrawCellLabels();
}

void WavCanvasPane::DrawFrameLabels() {
  DrawFrameLabels(0, kLastCell);
  labelsShown = ShownNow();
}

void WavCanvasPane::DrawFrameLabels(int firstCell, int lastCell) {
  // Cleared with a 1-pixel pen, so the grey frame work around the boxes stays intact.
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  for (int i = firstCell; i <= lastCell; ++i) {
    DrawRectangle(CellLeft(i), kTimeBoxTop, kLabelBoxWidth, kLabelBoxHeight);
    DrawRectangle(CellLeft(i), kNumberBoxTop, kLabelBoxWidth, kLabelBoxHeight);
  }
  SetPen(tintPen);
  for (int i = firstCell; i <= lastCell; ++i) {
    const int f = SheetState.firstFrame + i;
    const int centre = kLabelCentre + kCellWidth * i;
    const std::string time = FrameTimeLabel(f, SheetState.fps);
    SetFont(timeLabelFont);
    DrawText(centre - TextWidth(time) / 2, kTimeBaseline, time);
    const std::string number = std::to_string(f);
    SetFont(labelFont);
    DrawText(centre - TextWidth(number) / 2, kNumberBaseline, number);
  }
}

void WavCanvasPane::DrawWaveStrip() {
  greyPen.SetWidth(1);
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  Draw(*this, kWaveArea);
  SetBrush(hatchBrush);
  tintPen.SetWidth(1);
  SetPen(tintPen);
  for (int i = 0; i < kCells; ++i) {
    const int x = kCentreMarkX + kCellWidth * i;
    DrawLine(x, kCentreMarkTop, x, kCentreMarkBottom);
  }
  blackPen.SetWidth(1);
  SetPen(blackPen);
  std::array<Span, kWaveLastColumn - kWaveFirstColumn + 1> spans;
  for (int x = kWaveFirstColumn; x <= kWaveLastColumn; ++x)
    spans[static_cast<std::size_t>(x - kWaveFirstColumn)] = WaveSpanAt(x);
  FillColumns(kWaveFirstColumn, spans.data(), static_cast<int>(spans.size()));
  waveShown = ShownNow();
}

WavCanvasPane::Span WavCanvasPane::WaveSpanAt(int x) const {
  // A pixel column is the union of its sub-columns' runs, all of which touch the centre row:
  // one span per column.
  const int cell = (x - kWaveFirstColumn) / kCellWidth;
  const int column = (x - kWaveFirstColumn) % kCellWidth;
  const int frame = SheetState.firstFrame + cell;
  Span span{kWaveRow + 1, kWaveRow - 1};
  for (int k = 0; k < kSubColumns; ++k) {
    const WaveRun run = WaveRunOf(clip.GetSample(
        WaveSampleFrame(frame, column * kSubColumns + k, clip.sampleRate, SheetState.fps)));
    if (run.top > run.bottom) continue;
    span.top = std::min(span.top, run.top);
    span.bottom = std::max(span.bottom, run.bottom);
  }
  return span;
}

// Columns firstX to lastX of the strip, as DrawWaveStrip draws them.
void WavCanvasPane::DrawWaveColumns(int firstX, int lastX) {
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  DrawRectangle(firstX, kWaveArea.y, lastX - firstX, kWaveArea.h);
  tintPen.SetWidth(1);
  SetPen(tintPen);
  for (int i = 0; i < kCells; ++i) {
    const int x = kCentreMarkX + kCellWidth * i;
    if (x >= firstX && x <= lastX) DrawLine(x, kCentreMarkTop, x, kCentreMarkBottom);
  }
  blackPen.SetWidth(1);
  SetPen(blackPen);
  std::array<Span, kCellWidth> spans;
  const int count = std::min(lastX - firstX + 1, kCellWidth);
  for (int i = 0; i < count; ++i) spans[static_cast<std::size_t>(i)] = WaveSpanAt(firstX + i);
  FillColumns(firstX, spans.data(), count);
}

void WavCanvasPane::DrawCellLabels() {
  SyncWindow();
  whitePen.SetWidth(kCursorPen);
  SetBrush(whiteBrush);
  SetFont(labelFont);
  for (int i = 0; i < kCells; ++i) DrawCellLabel(i);
}

// With the white pen kCursorPen wide, the white brush and the label font chosen.
void WavCanvasPane::DrawCellLabel(int cell) {
  const int p = track.window[static_cast<std::size_t>(cell)];
  SetPen(whitePen);
  DrawRectangle(CellLeft(cell), kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
  if (IsPhoneme(p)) {
    const std::string label = phonemeTable[static_cast<std::size_t>(p)].CellLabel();
    SetPen(greyPen);
    DrawText(kPhonemeCentre + kCellWidth * cell - TextWidth(label) / 2, kPhonemeBaseline, label);
  }
  cellLabelsShown[static_cast<std::size_t>(cell)] = {true, p};
}

bool WavCanvasPane::CellLabelShown(int cell) const {
  const ShownLabel& shown = cellLabelsShown[static_cast<std::size_t>(cell)];
  const int p = track.window[static_cast<std::size_t>(cell)];
  if (!shown.known) return false;
  if (!IsPhoneme(p)) return !IsPhoneme(shown.phoneme);  // a cleared box
  return shown.phoneme == p;
}

WavCanvasPane::ShownFrames WavCanvasPane::ShownNow() const {
  return {true, SheetState.firstFrame, SheetState.fps};
}

int WavCanvasPane::MovedByOne(const ShownFrames& shown) const {
  if (!shown.valid || shown.fps != SheetState.fps) return 0;
  const int moved = SheetState.firstFrame - shown.firstFrame;
  return moved == 1 || moved == -1 ? moved : 0;
}

void WavCanvasPane::ForgetShownCells() {
  labelsShown = {};
  waveShown = {};
  cellLabelsShown.fill({});
}

// The rectangle (x, y, width, height) of every cell gets that of the cell `shift` to its right
// (left when negative); the cells that have no such neighbour keep theirs.
void WavCanvasPane::MoveCells(int shift, int x, int y, int width, int height) {
  const int dx = -shift * kCellWidth;
  if (shift > 0) {
    for (int i = 0; i + shift < kCells; ++i)
      CopyArea(x + kCellWidth * (i + shift), y, width, height, dx, 0);
  } else {
    for (int i = kLastCell; i + shift >= 0; --i)
      CopyArea(x + kCellWidth * (i + shift), y, width, height, dx, 0);
  }
}

void WavCanvasPane::DrawScrolledCells() {
  SyncWindow();
  // The outline would move with the pixels under it; MoveCursorTo draws it again.
  EraseCursor();
  const int labelShift = MovedByOne(labelsShown);
  if (labelShift != 0) {
    MoveCells(labelShift, kTimeBoxPixels.x, kTimeBoxPixels.y, kTimeBoxPixels.w, kTimeBoxPixels.h);
    MoveCells(labelShift, kNumberBoxPixels.x, kNumberBoxPixels.y, kNumberBoxPixels.w,
              kNumberBoxPixels.h);
    const int cell = labelShift > 0 ? kLastCell : 0;
    DrawFrameLabels(cell, cell);
    labelsShown = ShownNow();
  } else {
    DrawFrameLabels();
  }
  const int waveShift = MovedByOne(waveShown);
  if (waveShift > 0) {
    CopyArea(kWaveFirstColumn + kCellWidth, kWavePixels.y, kWaveKeptColumns, kWavePixels.h,
             -kCellWidth, 0);
    DrawWaveColumns(kWaveFirstColumn + kWaveKeptColumns, kWaveLastColumn);
    waveShown = ShownNow();
  } else if (waveShift < 0) {
    CopyArea(kWaveFirstColumn, kWavePixels.y, kWaveKeptColumns, kWavePixels.h, kCellWidth, 0);
    DrawWaveColumns(kWaveFirstColumn, kWaveFirstColumn + kCellWidth - 1);
    waveShown = ShownNow();
  } else {
    DrawWaveStrip();
  }
  // Phoneme boxes move with the labels; any box that then does not show its cell's key in grey
  // is drawn again.
  if (labelShift != 0) {
    MoveCells(labelShift, kPhonemeBoxPixels.x, kPhonemeBoxPixels.y, kPhonemeBoxPixels.w,
              kPhonemeBoxPixels.h);
    std::array<ShownLabel, kCells> moved{};
    for (int i = 0; i < kCells; ++i) {
      const int from = i + labelShift;
      if (from >= 0 && from < kCells)
        moved[static_cast<std::size_t>(i)] = cellLabelsShown[static_cast<std::size_t>(from)];
    }
    cellLabelsShown = moved;
  }
  whitePen.SetWidth(kCursorPen);
  SetBrush(whiteBrush);
  SetFont(labelFont);
  for (int i = 0; i < kCells; ++i) {
    if (!CellLabelShown(i)) DrawCellLabel(i);
  }
  // The pens as the full drawing leaves them.
  greyPen.SetWidth(1);
  whitePen.SetWidth(1);
}

void WavCanvasPane::DrawCursorCell() {
  const int c = SheetState.cursorCell;
  whitePen.SetWidth(kCursorPen);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  DrawRectangle(CellLeft(c), kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
  // Through the edit door, so a phoneme the preview left behind is recorded too.
  SetCursorCell(currentPhoneme);
  if (IsPhoneme(currentPhoneme)) {
    const std::string label = phonemeTable[static_cast<std::size_t>(currentPhoneme)].CellLabel();
    SetPen(blackPen);
    SetFont(labelFont);
    DrawText(kPhonemeCentre + kCellWidth * c - TextWidth(label) / 2, kPhonemeBaseline, label);
  }
  // In black: not what the cells show when drawn whole.
  cellLabelsShown[static_cast<std::size_t>(c)].known = false;
  MoveCursorTo(CursorX(c));
}

void WavCanvasPane::EraseCursor() {
  if (cursorDrawnCell < 0) return;
  // The outline is erased where it was drawn, which need not be cursorCell any more.
  SetBrush(hollowBrush);
  whitePen.SetWidth(kCursorPen);
  SetPen(whitePen);
  const int old = CellLeft(cursorDrawnCell);
  DrawRectangle(old, kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
  DrawRectangle(old, kTimeBoxTop, kCursorBoxWidth, kLabelBoxHeight);
  // The white may have taken the edge of the label it crossed.
  cellLabelsShown[static_cast<std::size_t>(cursorDrawnCell)].known = false;
  cursorDrawnCell = -1;
}

void WavCanvasPane::MoveCursorTo(int x) {
  EraseCursor();
  SetBrush(hollowBrush);
  blackPen.SetWidth(kCursorPen);
  SetPen(blackPen);
  const int n = CellUnderColumn(x);
  SheetState.cursorCell = n;
  DrawRectangle(CellLeft(n), kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
  DrawRectangle(CellLeft(n), kTimeBoxTop, kCursorBoxWidth, kLabelBoxHeight);
  cursorDrawnCell = n;
  blackPen.SetWidth(1);
  whitePen.SetWidth(1);
}

void WavCanvasPane::ClearMouthBox() {
  previewCurrent = false;
  greyPen.SetWidth(kMouthPen);
  SetPen(greyPen);
  SetBrush(hatchBrush);
  Draw(*this, kMouthBox);
}

// The box as ClearMouthBox leaves it, over `area` alone; the pens and brush as it leaves them.
void WavCanvasPane::ClearMouthBoxArea(const Area& area) {
  SetClip(area.x, area.y, area.width, area.height);
  ClearMouthBox();
  ClearClip();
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

// The outline a step shows, as DrawMouthShape and DrawBlendedMouth find it; false: none.
bool WavCanvasPane::PreviewOutline(const PreviewAction& action, ShapePoint out[6]) const {
  if (action.kind == PreviewAction::Single) {
    if (!IsPhoneme(action.from)) return false;
    std::copy_n(phonemeTable[static_cast<std::size_t>(action.from)].outline, 6, out);
    return true;
  }
  if (!IsPhoneme(action.from) || !IsPhoneme(action.to)) return false;
  // The frames as DrawBlendedMouth takes them.
  return BlendOutline(phonemeTable[static_cast<std::size_t>(action.from)].outline,
                      phonemeTable[static_cast<std::size_t>(action.to)].outline,
                      static_cast<int>(action.frame), static_cast<int>(action.startFrame),
                      static_cast<int>(action.endFrame), out);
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
  if (action.kind == PreviewAction::Single) currentPhoneme = action.from;
  // When nothing has drawn anywhere since the last step, only its outline's pixels differ
  // from a clear box: clearing them gives the pixels of clearing it whole, and the repaint
  // shrinks to the two outlines.
  if (previewCurrent && DrawCount() == previewDrawCount) {
    ClearMouthBoxArea(previewOutline);
  } else {
    ClearMouthBox();
  }
  if (action.kind == PreviewAction::Blend) SetPen(redPen);
  ShapePoint points[6];
  StartDrawnArea();
  if (PreviewOutline(action, points)) DrawOutline(points);
  previewOutline = DrawnArea();
  previewShown = action;
  previewCurrent = true;
  previewDrawCount = DrawCount();
}
