#pragma once

#include <vector>

namespace lipsync {

// How well the model fits a stretch of speech heard through one frequency warp: its mean log
// likelihood per frame.
struct WarpFit {
  double warp = 1;
  double perFrame = 0;
};

// The warp of `fits` the model fits best, unless it fits less than `margin` per frame better
// than no warp (1): a small gain is as often the phones' chance as the voice's. Of equal fits
// the one nearest 1 wins. 1 when `fits` holds no finite fit of no warp.
double ChooseWarp(const std::vector<WarpFit>& fits, double margin);

// The warp at the top of the parabola fitted to `fits` by least squares (a fit's jitter from
// warp to warp is the filters' edges snapping to the spectrum's bins, not the voice), held to
// the fits' range and rounded to `step`, unless the parabola rises less than `margin` from no
// warp to it. 1 with fewer than three finite fits.
double FittedWarp(const std::vector<WarpFit>& fits, double margin, double step);

}  // namespace lipsync
