#pragma once

#include "vDrawing.h"

// The sheet's fixed pixel layout; a frame cell is 54 pixels wide.
namespace sheet {

constexpr int kCells = 10;
constexpr int kCellWidth = 54;
constexpr int kBoxLeft = 153;      // left edge of cell 0's boxes
constexpr int kDividerX = 151;     // divider left of cell 0
constexpr int kCursorX = 154;      // x handed to MoveCursorTo for cell 0
constexpr int kFirstColumn = 152;  // columns that a click selects a cell in
constexpr int kLastColumn = 690;
constexpr int kWaveRow = 75;  // centre row of the waveform
constexpr int kWaveFirstColumn = 154;
constexpr int kWaveLastColumn = 691;  // the grey edge of the waveform area starts at 692
constexpr int kSubColumns = 5;        // waveform sub-columns per pixel column
constexpr int kLabelCentre = 179;     // time label and frame number centre, cell 0
constexpr int kPhonemeCentre = 177;   // phoneme label centre, cell 0

constexpr int CellLeft(int cell) {
  return kBoxLeft + kCellWidth * cell;
}
constexpr int CursorX(int cell) {
  return kCursorX + kCellWidth * cell;
}
constexpr int CellUnderColumn(int x) {
  return (x - kDividerX) / kCellWidth;
}

constexpr vColor colorWhite{255, 255, 255};
constexpr vColor colorBlack{0, 0, 0};
constexpr vColor colorTint{200, 200, 210};
constexpr vColor colorRed{240, 55, 55};
constexpr vColor colorGrey{128, 128, 128};

}  // namespace sheet
