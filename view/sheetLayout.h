#pragma once

#include "sheetGeometry.h"
#include "vDrawing.h"

// The sheet's fixed pixel layout; a frame cell is 54 pixels wide.
namespace sheet {

constexpr int kCells = geometry::kCells;
constexpr int kCellWidth = geometry::kCellPixels;
constexpr int kLastCell = kCells - 1;
constexpr int kCentreCell = kCells / 2;  // where Goto puts its frame
constexpr int kSheetWidth = 695;         // the drawing area the window opens with
constexpr int kSheetHeight = 210;

constexpr int kBoxLeft = 153;      // left edge of cell 0's boxes
constexpr int kDividerX = 151;     // divider left of cell 0
constexpr int kCursorX = 154;      // x handed to MoveCursorTo for cell 0
constexpr int kFirstColumn = 152;  // columns that a click selects a cell in
constexpr int kLastColumn = 690;
constexpr int kWaveRow = 75;  // centre row of the waveform
constexpr int kWaveFirstColumn = 154;
constexpr int kWaveLastColumn = 691;  // the grey edge of the waveform area starts at 692
constexpr int kSubColumns = geometry::kSubColumnsPerPixel;
constexpr int kLabelCentre = 179;    // time label and frame number centre, cell 0
constexpr int kPhonemeCentre = 177;  // phoneme label centre, cell 0

// A rectangle as DrawRectangle takes it: outline through (x, y) and (x + w, y + h).
struct Box {
  int x;
  int y;
  int w;
  int h;
};

// The frame work, in grey.
constexpr int kDividerTop = 1;  // dividers run over the time strip...
constexpr int kDividerTimeEnd = 25;
constexpr int kDividerLow = 125;  // ...and over the number and phoneme strips
constexpr int kDividerLowEnd = 180;
constexpr Box kMouthBox{2, 2, 149, 149};  // 4-pixel outline, hatched inside
constexpr int kMouthPen = 4;
constexpr int kStripPen = 3;
constexpr Box kTimeStrip{150, 0, 543, 25};
constexpr Box kNumberStrip{150, 125, 543, 25};
constexpr Box kPhonemeStrip{1, 150, 692, 30};
constexpr int kWaveEdgeX = 693;  // right edge of the waveform area, rows 25 to 125
constexpr int kWaveEdgeTop = 25;
constexpr int kWaveEdgeBottom = 125;

// The boxes of a cell, relative to CellLeft, and the text in them.
constexpr int kTimeBoxTop = 3;
constexpr int kNumberBoxTop = 128;
constexpr int kLabelBoxWidth = 48;  // cleared with a 1-pixel pen, inside the grey frame work
constexpr int kLabelBoxHeight = 19;
constexpr int kTimeBaseline = 20;
constexpr int kNumberBaseline = 145;
constexpr int kPhonemeBoxTop = 153;
constexpr int kPhonemeBaseline = 179;
constexpr int kCursorBoxWidth = 50;  // the cursor outlines the time and phoneme boxes
constexpr int kPhonemeBoxHeight = 24;
constexpr int kCursorPen = 3;

// The waveform strip: cleared, a tint mark at each cell's centre, the samples in black.
constexpr Box kWaveArea{153, 26, 539, 97};
constexpr int kCentreMarkX = 178;  // cell 0's mark; rows 25 to 125
constexpr int kCentreMarkTop = 25;
constexpr int kCentreMarkBottom = 125;
constexpr int kWaveBarLimit = 100;  // a sample beyond +-100 is drawn as a full bar
constexpr int kWaveBar = 240;       // in sub-pixel rows: 48 pixel rows

// A recording the project names but that cannot be read: its name, over the preview box.
constexpr int kWaveNameX = 10;
constexpr int kWaveNameBaseline = 30;

// The time labels' font: the largest fixed-pitch size whose widest label keeps its ink in the
// time box, one white column clear of the cursor's outline on each side.
constexpr int kTimeLabelLargest = 10;
constexpr int kTimeLabelSmallest = 5;
constexpr int kTimeInkLeft = 3;    // first column a label may ink, from CellLeft
constexpr int kTimeInkRight = 47;  // last
constexpr int kTimeInkTop = 5;     // rows inside the cursor's outline
constexpr int kTimeInkBottom = 20;

// The pixels DrawRectangle(x, y, w, h) covers with a pen `pen` wide: pen / 2 of it up and left
// of the outline, the rest down and right.
struct PixelRect {
  int x;
  int y;
  int w;
  int h;
};
constexpr PixelRect RectanglePixels(Box b, int pen) {
  return {b.x - pen / 2, b.y - pen / 2, b.w + pen, b.h + pen};
}

// What drawing a cell overwrites, in cell 0 (cell i is kCellWidth * i to the right): the label
// boxes, the phoneme box with the cursor's outline, and the waveform's rows. A one-frame scroll
// moves these pixels by a cell and leaves the frame work around them alone.
constexpr PixelRect kTimeBoxPixels =
    RectanglePixels({kBoxLeft, kTimeBoxTop, kLabelBoxWidth, kLabelBoxHeight}, 1);
constexpr PixelRect kNumberBoxPixels =
    RectanglePixels({kBoxLeft, kNumberBoxTop, kLabelBoxWidth, kLabelBoxHeight}, 1);
constexpr PixelRect kPhonemeBoxPixels =
    RectanglePixels({kBoxLeft, kPhonemeBoxTop, kCursorBoxWidth, kPhonemeBoxHeight}, kCursorPen);
constexpr PixelRect kWavePixels = RectanglePixels(kWaveArea, 1);
// Waveform columns a one-frame scroll keeps: all but one cell's width.
constexpr int kWaveKeptColumns = kWaveLastColumn - kWaveFirstColumn + 1 - kCellWidth;

constexpr int CellLeft(int cell) {
  return kBoxLeft + kCellWidth * cell;
}
constexpr int CursorX(int cell) {
  return kCursorX + kCellWidth * cell;
}
constexpr int CellUnderColumn(int x) {
  return (x - kDividerX) / kCellWidth;
}

// The rows one waveform sub-column inks in its pixel column (top > bottom: none). A sample
// 0 is a point on the centre row; other values run from the centre row toward the centre row
// minus value / 5 (integer division), that end row itself left out.
struct WaveRun {
  int top;
  int bottom;
};
constexpr WaveRun WaveRunOf(int sample) {
  int v = sample;
  if (v > kWaveBarLimit) v = kWaveBar;
  if (v < -kWaveBarLimit) v = -kWaveBar;
  if (v == 0) return {kWaveRow, kWaveRow};
  const int end = (kWaveRow * kSubColumns - v) / kSubColumns;
  if (end > kWaveRow) return {kWaveRow, end - 1};
  if (end < kWaveRow) return {end + 1, kWaveRow};
  return {1, 0};
}

constexpr vColor colorWhite{255, 255, 255};
constexpr vColor colorBlack{0, 0, 0};
constexpr vColor colorTint{200, 200, 210};
constexpr vColor colorRed{240, 55, 55};
constexpr vColor colorGrey{128, 128, 128};

}  // namespace sheet
