#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "densityScores.h"

namespace {

// Every density scored one by one, the best four kept in score order, equal scores in density
// order.
lipsync::DensityTop PlainTop(const std::vector<float>& x, const std::vector<float>& means,
                             const std::vector<float>& precisions,
                             const std::vector<float>& norms) {
  const std::size_t count = norms.size();
  std::vector<float> score(count);
  for (std::size_t k = 0; k < count; ++k) {
    float acc = norms[k];
    for (std::size_t i = 0; i < x.size(); ++i) {
      const float diff = x[i] - means[i * count + k];
      acc -= diff * diff * precisions[i * count + k];
    }
    score[k] = acc;
  }
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return score[static_cast<std::size_t>(a)] > score[static_cast<std::size_t>(b)];
  });
  lipsync::DensityTop top;
  top.score.fill(-std::numeric_limits<double>::infinity());
  for (std::size_t n = 0; n < 4 && n < count; ++n) {
    top.density[n] = order[n];
    top.score[n] = score[static_cast<std::size_t>(order[n])];
  }
  return top;
}

}  // namespace

TEST(DensityScores, TheLikeliestDensitiesAreThoseOfScoringEachOnItsOwn) {
  struct Case {
    std::size_t dims, count;
    bool twins;  // densities repeated, so that scores tie
  };
  const Case cases[] = {{13, 128, false}, {13, 128, true}, {13, 20, false}, {1, 8, true},
                        {5, 3, false},    {0, 16, false},  {13, 9, true}};
  std::mt19937 random(11);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::uniform_real_distribution<float> positive(0.1f, 2.0f);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::vector<float> x(c.dims), means(c.dims * c.count), precisions(c.dims * c.count),
          norms(c.count);
      for (float& v : x) v = 2 * normal(random);
      for (std::size_t k = 0; k < c.count; ++k) {
        // A twin copies a density before it, norm included.
        const std::size_t from = c.twins && k > 0 && k % 3 == 0 ? k - 2 : k;
        norms[k] = from == k ? -5 * positive(random) : norms[from];
        for (std::size_t i = 0; i < c.dims; ++i) {
          means[i * c.count + k] = from == k ? normal(random) : means[i * c.count + from];
          precisions[i * c.count + k] =
              from == k ? positive(random) : precisions[i * c.count + from];
        }
      }
      lipsync::DensityTop got;
      lipsync::LikeliestDensities(x.data(), c.dims, means.data(), precisions.data(), norms.data(),
                                  c.count, got);
      const lipsync::DensityTop want = PlainTop(x, means, precisions, norms);
      for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(got.score[n], want.score[n]) << c.dims << "x" << c.count << " #" << n;
        if (n < c.count) {
          EXPECT_EQ(got.density[n], want.density[n]) << c.dims << "x" << c.count;
        }
      }
    }
  }
}
