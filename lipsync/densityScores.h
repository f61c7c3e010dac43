#pragma once

#include <array>
#include <cstddef>

namespace lipsync {

// A stream's likeliest densities for one frame, best first; equal scores in density order.
struct DensityTop {
  std::array<int, 4> density{};
  std::array<double, 4> score{};
};

// The likeliest of `count` diagonal Gaussians for the `length` values of `x`: each scores
// norms[k] - sum over dims i of (x[i] - mean)^2 precision, summed in dim order in float, with
// `means` and `precisions` dim by dim, `count` densities each.
void LikeliestDensities(const float* x, std::size_t length, const float* means,
                        const float* precisions, const float* norms, std::size_t count,
                        DensityTop& top);

}  // namespace lipsync
