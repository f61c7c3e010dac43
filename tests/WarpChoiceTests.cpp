#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "warpChoice.h"

namespace {

using lipsync::ChooseWarp;
using lipsync::FittedWarp;
using lipsync::WarpFit;

TEST(WarpChoice, keepsTheBestFitOnlyWhenItBeatsNoWarpByTheMargin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<WarpFit> fits;
    double margin;
    double warp;
  };
  const Case cases[] = {
      {"best beats no warp by more than the margin", {{0.9, -50}, {1, -52}, {1.1, -53}}, 1, 0.9},
      {"best beats it by less", {{0.9, -51.5}, {1, -52}, {1.1, -53}}, 1, 1},
      {"best beats it by exactly the margin", {{0.9, -51}, {1, -52}}, 1, 1},
      {"no warp is best", {{0.9, -55}, {1, -52}, {1.1, -53}}, 0, 1},
      {"the best of several far ones",
       {{0.88, -49}, {0.94, -50}, {1, -52}, {1.12, -48}},
       0.5,
       1.12},
      {"equal fits: the one nearest no warp", {{0.88, -50}, {0.94, -50}, {1, -52}}, 0.5, 0.94},
      {"equal fits either side: the first listed",
       {{0.875, -50}, {1, -52}, {1.125, -50}},
       0.5,
       0.875},
      {"unscored warps are passed over", {{0.9, nan}, {1, -52}, {1.1, -51}}, 0.5, 1.1},
      {"an infinite fit is no fit", {{0.9, inf}, {1, -52}}, 0.5, 1},
      {"no fit of no warp", {{0.9, -40}, {1.1, -45}}, 0.5, 1},
      {"no warp unscored", {{0.9, -40}, {1, nan}}, 0.5, 1},
      {"nothing", {}, 0.5, 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ChooseWarp(c.fits, c.margin), c.warp) << c.name;
}

// Fits on a parabola over the warps 0.88 to 1.12, top at `top`, falling `curve` per unit of
// warp squared, plus a jitter of `jitter` up and down in turn.
std::vector<WarpFit> Parabola(double top, double curve, double jitter) {
  std::vector<WarpFit> fits;
  for (int i = 0; i < 7; ++i) {
    const double w = 0.88 + 0.04 * i;
    fits.push_back({w, -150 - curve * (w - top) * (w - top) + (i % 2 == 0 ? jitter : -jitter)});
  }
  return fits;
}

TEST(WarpChoice, takesTheTopOfTheFittedParabolaNotTheJitter) {
  struct Case {
    const char* name;
    std::vector<WarpFit> fits;
    double margin;
    double warp;
  };
  const Case cases[] = {
      {"top between the grid's warps, rounded to the step", Parabola(0.953, 1000, 0), 0.1, 0.96},
      {"top above no warp", Parabola(1.065, 1000, 0), 0.1, 1.06},
      {"jitter does not move the top", Parabola(1.065, 1000, 0.3), 0.1, 1.06},
      {"top beyond the grid: held to its end", Parabola(1.3, 1000, 0), 0.1, 1.12},
      {"a rise under the margin keeps no warp", Parabola(0.953, 1000, 0), 2.2, 1},
      {"a rise just over it", Parabola(0.953, 1000, 0), 2.1, 0.96},
      {"a valley: the higher end", Parabola(1.02, -1000, 0), 0.1, 0.88},
      {"flat", Parabola(1, 0, 0), 0.1, 1},
      {"two fits are too few", {{0.9, -150}, {1.0, -160}}, 0, 1},
      {"nothing", {}, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FittedWarp(c.fits, c.margin, 0.02), c.warp, 1e-9) << c.name;
  }
}

}  // namespace
