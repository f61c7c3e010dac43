#include "densityScores.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "vectorClones.h"

namespace lipsync {

namespace {

// Eight densities' scores in one vector (one AVX register; two halves where the processor has
// only the 4-wide registers every x86-64 has), four vectors a block: independent sums in
// flight, written out so that every optimiser keeps them in registers. Each density's sum is
// the same float operations in the same order at any width.
using Floats = float __attribute__((vector_size(8 * sizeof(float))));
constexpr std::size_t kWide = 8;
constexpr std::size_t kVectors = 4;
constexpr std::size_t kBlock = kVectors * kWide;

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

// Through a reference, not a return value: a wide vector returned would change the calling
// convention between the versions.
PELKO_INTO_CLONES void Load(Floats& v, const float* from) {
  std::memcpy(&v, from, sizeof v);
}

// One dimension's term off eight densities' sums.
PELKO_INTO_CLONES void Subtract(Floats& acc, float x, const float* mean, const float* precision) {
  Floats m;
  Floats p;
  Load(m, mean);
  Load(p, precision);
  const Floats diff = x - m;
  acc -= diff * diff * p;
}

// The block's sums that beat `floor`, one bit each, density order from the lowest bit.
PELKO_INTO_CLONES std::uint32_t Over(const Floats* v, float floor) {
  std::uint32_t mask = 0;
  for (std::size_t q = 0; q < kVectors; ++q) {
    const auto over = v[q] > floor;
    for (std::size_t j = 0; j < kWide; ++j) {
      mask |= static_cast<std::uint32_t>(over[j] != 0) << (q * kWide + j);
    }
  }
  return mask;
}

// Every dimension's term off a block's sums.
PELKO_INTO_CLONES void SubtractDims(Floats* v, const float* x, std::size_t length,
                                    const float* means, const float* precisions,
                                    std::size_t count) {
  for (std::size_t i = 0; i < length; ++i) {
    const float* mean = means + i * count;
    const float* precision = precisions + i * count;
    Subtract(v[0], x[i], mean, precision);
    Subtract(v[1], x[i], mean + kWide, precision + kWide);
    Subtract(v[2], x[i], mean + 2 * kWide, precision + 2 * kWide);
    Subtract(v[3], x[i], mean + 3 * kWide, precision + 3 * kWide);
  }
}

}  // namespace

PELKO_VECTOR_CLONES
void LikeliestDensities(const float* x, std::size_t length, const float* means,
                        const float* precisions, const float* norms, std::size_t count,
                        DensityTop& top) {
  static_assert(kBlock <= 32, "a block's densities are bits of one word");
  top.score.fill(-std::numeric_limits<double>::infinity());
  top.density.fill(0);
  const std::size_t blocked = count - count % kBlock;
  for (std::size_t k0 = 0; k0 < blocked; k0 += kBlock) {
    Floats v[kVectors];
    for (std::size_t q = 0; q < kVectors; ++q) Load(v[q], norms + k0 + q * kWide);
    SubtractDims(v, x, length, means + k0, precisions + k0, count);
    // Only the densities that beat the fourth best so far are offered, in density order.
    std::uint32_t over = Over(v, static_cast<float>(top.score.back()));
    if (over == 0) continue;
    float scores[kBlock];
    std::memcpy(scores, v, sizeof scores);
    for (; over != 0; over &= over - 1) {
      const int j = std::countr_zero(over);
      Offer(top, scores[j], static_cast<int>(k0) + j);
    }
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
