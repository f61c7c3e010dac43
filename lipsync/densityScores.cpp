#include "densityScores.h"

#include <algorithm>
#include <limits>

#include "vectorClones.h"

namespace lipsync {

namespace {

// Densities scored together, kept in vector registers through every dimension.
constexpr std::size_t kBlock = 32;

// Density `k` placed among the best so far, after those that score as well.
void Offer(DensityTop& top, double score, int k) {
  if (score <= top.score.back()) return;
  std::size_t at = top.score.size() - 1;
  for (; at > 0 && top.score[at - 1] < score; --at) {
    top.score[at] = top.score[at - 1];
    top.density[at] = top.density[at - 1];
  }
  top.score[at] = score;
  top.density[at] = k;
}

}  // namespace

PELKO_VECTOR_CLONES
void LikeliestDensities(const float* x, std::size_t length, const float* means,
                        const float* precisions, const float* norms, std::size_t count,
                        DensityTop& top) {
  top.score.fill(-std::numeric_limits<double>::infinity());
  top.density.fill(0);
  const std::size_t blocked = count - count % kBlock;
  for (std::size_t k0 = 0; k0 < blocked; k0 += kBlock) {
    float acc[kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) acc[j] = norms[k0 + j];
    for (std::size_t i = 0; i < length; ++i) {
      const float* mean = means + i * count + k0;
      const float* precision = precisions + i * count + k0;
      const float xi = x[i];
      for (std::size_t j = 0; j < kBlock; ++j) {
        const float diff = xi - mean[j];
        acc[j] -= diff * diff * precision[j];
      }
    }
    // A block none of whose densities beats the fourth best so far changes nothing.
    const auto fourth = static_cast<float>(top.score.back());
    int better = 0;
    for (std::size_t j = 0; j < kBlock; ++j) better |= acc[j] > fourth ? 1 : 0;
    if (better == 0) continue;
    for (std::size_t j = 0; j < kBlock; ++j) Offer(top, acc[j], static_cast<int>(k0 + j));
  }
  for (std::size_t k = blocked; k < count; ++k) {
    float acc = norms[k];
    for (std::size_t i = 0; i < length; ++i) {
      const float diff = x[i] - means[i * count + k];
      acc -= diff * diff * precisions[i * count + k];
    }
    Offer(top, acc, static_cast<int>(k));
  }
}

}  // namespace lipsync
