/*
 * Picks one frequency warp from a list of scored ones in two independent ways, both falling back
 * to 1. ChooseWarp compares the scores as they stand and needs a finite one at exactly 1 to
 * measure the gain against. FittedWarp smooths them with a parabola first, so it needs no entry at
 * 1 and can answer a warp between those given.
 */
#include "warpChoice.h"

#include <algorithm>
#include <cmath>

namespace lipsync {

double ChooseWarp(const std::vector<WarpFit>& fits, double margin) {
  const WarpFit* none = nullptr;
  for (const WarpFit& f : fits) {
    if (f.warp == 1 && std::isfinite(f.perFrame)) none = &f;
  }
  if (none == nullptr) return 1;
  const WarpFit* best = none;
  for (const WarpFit& f : fits) {
    if (!std::isfinite(f.perFrame)) continue;
    const bool better =
        f.perFrame > best->perFrame ||
        (f.perFrame == best->perFrame && std::abs(f.warp - 1) < std::abs(best->warp - 1));
    if (better) best = &f;
  }
  return best->perFrame - none->perFrame > margin ? best->warp : 1;
}

double FittedWarp(const std::vector<WarpFit>& fits, double margin, double step) {
  // Sums for y = a + b x + c x^2 with x the warp's distance from 1.
  double s[5] = {0, 0, 0, 0, 0};
  double t[3] = {0, 0, 0};
  double lo = 0;
  double hi = 0;
  int n = 0;
  for (const WarpFit& f : fits) {
    if (!std::isfinite(f.perFrame) || !std::isfinite(f.warp)) continue;
    const double x = f.warp - 1;
    double p = 1;
    for (double& power : s) {
      power += p;
      p *= x;
    }
    t[0] += f.perFrame;
    t[1] += f.perFrame * x;
    t[2] += f.perFrame * x * x;
    lo = n == 0 ? x : std::min(lo, x);
    hi = n == 0 ? x : std::max(hi, x);
    ++n;
  }
  if (n < 3) return 1;
  // Cramer's rule on the normal equations.
  const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                       double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  // Fewer than three distinct warps leave the parabola undetermined and this determinant at about
  // zero.
  if (std::abs(d) < 1e-18) return 1;
  const double b = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
  const double c = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
  // The constant term is left out, so this is the gain over x = 0. Scores -2, -1, -1 at warps 0.9,
  // 1, 1.1 give b = 5 and c = -50: the top is x = 0.05 with a gain of 0.125.
  const auto rise = [&](double x) { return b * x + c * x * x; };
  double x = rise(lo) > rise(hi) ? lo : hi;
  // Only a parabola that bends down has a top; otherwise the better end of the range stands.
  if (c < 0) x = std::clamp(-b / (2 * c), lo, hi);
  if (step > 0) x = std::round(x / step) * step;
  // Rounding to the step can land outside the range, so it is held to the ends again.
  x = std::clamp(x, lo, hi);
  return rise(x) > margin ? 1 + x : 1;
}

}  // namespace lipsync
