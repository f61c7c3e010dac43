#include "densityScores.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "vectorClones.h"

namespace lipsync {

namespace {

// Four densities' scores in one vector (the width every x86-64 has), eight vectors a block:
// eight independent sums in flight, written out so that every optimiser keeps them in
// registers.
using Floats = float __attribute__((vector_size(4 * sizeof(float))));
constexpr std::size_t kWide = 4;
constexpr std::size_t kVectors = 8;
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

PELKO_INTO_CLONES Floats Load(const float* from) {
  Floats v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

// One dimension's term off four densities' sums.
PELKO_INTO_CLONES void Subtract(Floats& acc, float x, const float* mean, const float* precision) {
  const Floats diff = x - Load(mean);
  acc -= diff * diff * Load(precision);
}

// Whether any of a block's sums beats `floor`.
PELKO_INTO_CLONES bool AnyOver(const Floats* v, float floor) {
  const auto over = (v[0] > floor) | (v[1] > floor) | (v[2] > floor) | (v[3] > floor) |
                    (v[4] > floor) | (v[5] > floor) | (v[6] > floor) | (v[7] > floor);
  int any = 0;
  for (std::size_t j = 0; j < kWide; ++j) any |= over[j];
  return any != 0;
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
    Floats v[kVectors];
    for (std::size_t q = 0; q < kVectors; ++q) v[q] = Load(norms + k0 + q * kWide);
    for (std::size_t i = 0; i < length; ++i) {
      const float* mean = means + i * count + k0;
      const float* precision = precisions + i * count + k0;
      Subtract(v[0], x[i], mean, precision);
      Subtract(v[1], x[i], mean + kWide, precision + kWide);
      Subtract(v[2], x[i], mean + 2 * kWide, precision + 2 * kWide);
      Subtract(v[3], x[i], mean + 3 * kWide, precision + 3 * kWide);
      Subtract(v[4], x[i], mean + 4 * kWide, precision + 4 * kWide);
      Subtract(v[5], x[i], mean + 5 * kWide, precision + 5 * kWide);
      Subtract(v[6], x[i], mean + 6 * kWide, precision + 6 * kWide);
      Subtract(v[7], x[i], mean + 7 * kWide, precision + 7 * kWide);
    }
    // A block none of whose densities beats the fourth best so far changes nothing.
    if (!AnyOver(v, static_cast<float>(top.score.back()))) continue;
    float scores[kBlock];
    std::memcpy(scores, v, sizeof scores);
    for (std::size_t j = 0; j < kBlock; ++j) Offer(top, scores[j], static_cast<int>(k0 + j));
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
