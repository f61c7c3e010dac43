#pragma once

// The sheet's geometry that the track, the frame arithmetic and the drawing share: a change of
// cell count or cell size is an edit here.
namespace geometry {

constexpr int kCells = 10;              // frames visible at once
constexpr int kCellPixels = 54;         // pixel columns of one frame cell
constexpr int kSubColumnsPerPixel = 5;  // waveform sub-columns in one pixel column
constexpr int kSubColumnsPerCell = kCellPixels * kSubColumnsPerPixel;

}  // namespace geometry
