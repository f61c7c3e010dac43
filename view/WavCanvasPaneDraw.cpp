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
  // Cleared with a 1-pixel pen, so the grey frame work around the boxes stays intact.
  whitePen.SetWidth(1);
  SetPen(whitePen);
  SetBrush(whiteBrush);
  for (int i = 0; i < kCells; ++i) {
    DrawRectangle(CellLeft(i), kTimeBoxTop, kLabelBoxWidth, kLabelBoxHeight);
    DrawRectangle(CellLeft(i), kNumberBoxTop, kLabelBoxWidth, kLabelBoxHeight);
  }
  SetPen(tintPen);
  for (int i = 0; i < kCells; ++i) {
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
  const std::uint32_t rate = clip.sampleRate;
  // Each pixel column is the union of its sub-columns' runs, all of which touch the centre
  // row: one span per column, the strip in one fill.
  std::array<Span, kCells * kCellWidth> spans;
  int count = 0;
  for (int i = 0; i < kCells; ++i) {
    const int frame = SheetState.firstFrame + i;
    for (int column = 0; column < kCellWidth; ++column) {
      if (kWaveFirstColumn + count > kWaveLastColumn) break;
      Span& span = spans[static_cast<std::size_t>(count++)];
      span = {kWaveRow + 1, kWaveRow - 1};
      for (int k = 0; k < kSubColumns; ++k) {
        const int j = column * kSubColumns + k;
        const WaveRun run =
            WaveRunOf(clip.GetSample(WaveSampleFrame(frame, j, rate, SheetState.fps)));
        if (run.top > run.bottom) continue;
        span.top = std::min(span.top, run.top);
        span.bottom = std::max(span.bottom, run.bottom);
      }
    }
  }
  FillColumns(kWaveFirstColumn, spans.data(), count);
}

void WavCanvasPane::DrawCellLabels() {
  SyncWindow();
  whitePen.SetWidth(kCursorPen);
  SetBrush(whiteBrush);
  SetFont(labelFont);
  for (int i = 0; i < kCells; ++i) {
    const int p = track.window[static_cast<std::size_t>(i)];
    SetPen(whitePen);
    DrawRectangle(CellLeft(i), kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
    if (IsPhoneme(p)) {
      const std::string label = phonemeTable[static_cast<std::size_t>(p)].CellLabel();
      SetPen(greyPen);
      DrawText(kPhonemeCentre + kCellWidth * i - TextWidth(label) / 2, kPhonemeBaseline, label);
    }
  }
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
  MoveCursorTo(CursorX(c));
}

void WavCanvasPane::MoveCursorTo(int x) {
  SetBrush(hollowBrush);
  if (cursorDrawnCell >= 0) {
    // The outline is erased where it was drawn, which need not be cursorCell any more.
    whitePen.SetWidth(kCursorPen);
    SetPen(whitePen);
    const int old = CellLeft(cursorDrawnCell);
    DrawRectangle(old, kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight);
    DrawRectangle(old, kTimeBoxTop, kCursorBoxWidth, kLabelBoxHeight);
  }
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
