/*
 * Checks the estimation and use of a linear transform of Gaussian means, and the state alignment,
 * text output and drift measure that go with it. Several estimation tests work backwards: a known
 * transform moves the fixed means, StatsUnder turns the result into frame sums, and
 * EstimateMeanTransform has to give the transform back, whole or drawn toward identity by a prior.
 * The others compare with values worked out by hand or with a plain recomputation in the test. The
 * shared data are constants, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "adaptation.h"

using lipsync::ApplyMeanTransform;
using lipsync::EstimateMeanTransform;
using lipsync::MeanTransform;
using lipsync::MeanTransformKind;
using lipsync::MeanTransformStats;
using lipsync::PhoneStates;
using lipsync::PhoneTransitions;

namespace {

// The log of a zero probability, for transitions that must not be taken.
constexpr double kNone = -std::numeric_limits<double>::infinity();

// Three dimensions, varied enough that a full transform is determined.
const std::vector<std::vector<float>> kMeans = {{0, 0, 0}, {1, 0, 0},     {0, 1, 0},
                                                {0, 0, 1}, {2, -1, 0.5f}, {-1, 3, 2}};
// The precisions differ between Gaussians and between dimensions, so each row of a transform is
// estimated under its own weighting.
const std::vector<std::vector<float>> kInverseVariances = {{1, 2, 1},     {0.5f, 1, 4}, {2, 2, 2},
                                                           {1, 0.25f, 1}, {3, 1, 0.5f}, {1, 1, 1}};

// Sums of frames that sit exactly where `truth` puts each mean, `frames` of them per Gaussian.
MeanTransformStats StatsUnder(const MeanTransform& truth, double frames) {
  MeanTransformStats stats(3);
  for (std::size_t g = 0; g < kMeans.size(); ++g) {
    std::vector<float> moved(3);
    ApplyMeanTransform(truth, kMeans[g].data(), moved.data());
    // The sums are of the raw frames, not of their distance from the mean: the occupancy times the
    // moved mean.
    const std::vector<double> sum = {frames * moved[0], frames * moved[1], frames * moved[2]};
    stats.Add(kMeans[g].data(), kInverseVariances[g].data(), frames, sum.data());
  }
  return stats;
}

MeanTransform Transform(const std::vector<double>& a, const std::vector<double>& b) {
  MeanTransform t;
  t.dims = b.size();
  t.a = a;
  t.b = b;
  return t;
}

void ExpectTransform(const MeanTransform& got, const MeanTransform& want, double tolerance) {
  // A failed ASSERT leaves only this helper; the calling test goes on. It keeps the loops below
  // from indexing past a smaller result.
  ASSERT_EQ(got.dims, want.dims);
  for (std::size_t i = 0; i < want.a.size(); ++i) EXPECT_NEAR(got.a[i], want.a[i], tolerance) << i;
  for (std::size_t i = 0; i < want.b.size(); ++i) EXPECT_NEAR(got.b[i], want.b[i], tolerance) << i;
}

// The matrices are written row by row. Each constant here adds freedom to the one before: offsets
// alone, then a factor per dimension, then terms across dimensions.
const MeanTransform kShift = Transform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5, -2, 1});
const MeanTransform kScale = Transform({0.8, 0, 0, 0, 1.25, 0, 0, 0, 1.1}, {0.5, -2, 1});
const MeanTransform kFull = Transform({0.9, 0.2, 0, -0.1, 1.1, 0.3, 0.05, 0, 0.7}, {0.5, -2, 1});

}  // namespace

TEST(Adaptation, eachKindFindsTheTransformItCanExpress) {
  struct Case {
    MeanTransform truth;
    MeanTransformKind kind;
  };
  // A kind is paired only with truths it can represent: kScale is not tried with Bias, nor kFull
  // with Scale, as no exact answer exists there.
  const Case cases[] = {{kShift, MeanTransformKind::Bias}, {kShift, MeanTransformKind::Scale},
                        {kShift, MeanTransformKind::Full}, {kScale, MeanTransformKind::Scale},
                        {kScale, MeanTransformKind::Full}, {kFull, MeanTransformKind::Full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // With a prior of 0 nothing pulls the estimate away from the truth. The tolerance is wider
    // than double precision needs because StatsUnder moves the means in float.
    ExpectTransform(EstimateMeanTransform(StatsUnder(c.truth, 10), c.kind, 0), c.truth, 1e-6);
  }
}

TEST(Adaptation, theOffsetIsTheMeanDifferenceWeightedByOccupancyAndPrecision) {
  // One dimension, two Gaussians: frames 1 above the first (precision 3, 2 frames) and 4
  // above the second (precision 1, 1 frame): (2 * 3 * 1 + 1 * 1 * 4) / (2 * 3 + 1 * 1).
  MeanTransformStats stats(1);
  const float means[] = {0, 10};
  const float precision[] = {3, 1};
  // The second sum is the raw frame value, mean 10 plus 4, so the expected offset is (6 + 4) / 7 =
  // 10 / 7.
  const double sums[] = {2 * 1.0, 1 * 14.0};
  stats.Add(&means[0], &precision[0], 2, &sums[0]);
  stats.Add(&means[1], &precision[1], 1, &sums[1]);
  const MeanTransform t = EstimateMeanTransform(stats, MeanTransformKind::Bias, 0);
  EXPECT_NEAR(t.b[0], 10.0 / 7.0, 1e-12);
  EXPECT_DOUBLE_EQ(t.a[0], 1);
}

TEST(Adaptation, thePriorDrawsTheEstimateTowardNoChange) {
  // 6 Gaussians of 10 frames: a prior of 60 frames keeps half of each row's change.
  struct Case {
    double prior;
    double kept;
  };
  // The kept share is occupancy / (occupancy + prior): 60 / 120 = 0.5 and 60 / 240 = 0.25.
  for (const Case c : {Case{0, 1}, Case{60, 0.5}, Case{180, 0.25}}) {
    const MeanTransform t =
        EstimateMeanTransform(StatsUnder(kFull, 10), MeanTransformKind::Full, c.prior);
    MeanTransform want = MeanTransform::Identity(3);
    // The change is measured from identity, not from zero: at a share of 0.5, a[0] goes from 1
    // halfway to 0.9, which is 0.95. Offsets start from 0, so they are simply scaled.
    for (std::size_t i = 0; i < 9; ++i) want.a[i] += c.kept * (kFull.a[i] - want.a[i]);
    for (std::size_t i = 0; i < 3; ++i) want.b[i] = c.kept * kFull.b[i];
    SCOPED_TRACE(c.prior);
    ExpectTransform(t, want, 1e-6);
  }
}

TEST(Adaptation, rowsTheFramesDoNotDetermineStayUnchanged) {
  // One Gaussian fixes an offset but not a full transform; no frames fix nothing.
  MeanTransformStats one(3);
  const std::vector<double> sum = {4, 5, 6};
  one.Add(kMeans[1].data(), kInverseVariances[1].data(), 2, sum.data());
  // A tolerance of 0 demands the exact identity, not a near solution of a singular system.
  ExpectTransform(EstimateMeanTransform(one, MeanTransformKind::Full, 0),
                  MeanTransform::Identity(3), 0);
  const MeanTransform bias = EstimateMeanTransform(one, MeanTransformKind::Bias, 0);
  // Two frames summing to {4, 5, 6} average {2, 2.5, 3}; less the mean {1, 0, 0} that leaves {1,
  // 2.5, 3}. With one Gaussian the precision cancels out.
  EXPECT_NEAR(bias.b[0], 1, 1e-12);
  EXPECT_NEAR(bias.b[1], 2.5, 1e-12);
  EXPECT_NEAR(bias.b[2], 3, 1e-12);
  ExpectTransform(EstimateMeanTransform(MeanTransformStats(3), MeanTransformKind::Full, 0),
                  MeanTransform::Identity(3), 0);
}

TEST(Adaptation, mergedSumsEstimateAsOneSetOfFrames) {
  MeanTransformStats a = StatsUnder(kFull, 4);
  a.Merge(StatsUnder(kFull, 6));
  EXPECT_DOUBLE_EQ(a.Occupancy(), StatsUnder(kFull, 10).Occupancy());
  // The prior is not 0 here, so the merged occupancy matters as well as the sums: were it not
  // added up, the pull toward identity would differ.
  ExpectTransform(EstimateMeanTransform(a, MeanTransformKind::Full, 30),
                  EstimateMeanTransform(StatsUnder(kFull, 10), MeanTransformKind::Full, 30), 1e-9);
}

TEST(Adaptation, aTransformMovesEachMeanByItsRow) {
  const float mean[] = {1, 2, 3};
  float out[3];
  ApplyMeanTransform(kFull, mean, out);
  // Row 0 is 0.9 * 1 + 0.2 * 2 + 0 * 3, plus the offset 0.5. Reading the matrix by columns would
  // give another value.
  EXPECT_FLOAT_EQ(out[0], 0.9f + 0.4f + 0.5f);
  EXPECT_FLOAT_EQ(out[1], -0.1f + 2.2f + 0.9f - 2);
  EXPECT_FLOAT_EQ(out[2], 0.05f + 2.1f + 1);
}

TEST(Adaptation, aPhoneTakesItsLikeliestRunOfStates) {
  PhoneTransitions a;
  for (auto& row : a) row.fill(kNone);
  // A state may only stay or move to the next one, and index 3 is the way out of the last. Both
  // cost the same, so paths of equal length through all three states tie on transitions and the
  // emissions decide.
  for (std::size_t s = 0; s < 3; ++s) a[s][s] = a[s][s + 1] = std::log(0.5);
  struct Case {
    std::vector<int> heard;  // the state each frame sounds most like
    std::vector<int> want;
  };
  const Case cases[] = {
      {{0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1, 2, 2}},
      {{0, 2, 2, 2}, {0, 1, 2, 2}},  // every state holds a frame
      {{2, 2, 2}, {0, 1, 2}},
      {{0, 1, 1, 0, 1, 2}, {0, 1, 1, 1, 1, 2}},  // states never go back
      {{0, 1}, {0, 1}},                          // too short for three
  };
  for (const Case& c : cases) {
    const auto emit = [&](int state, int t) {
      return state == c.heard[static_cast<std::size_t>(t)] ? 0.0 : -5.0;
    };
    EXPECT_EQ(PhoneStates(static_cast<int>(c.heard.size()), a, emit), c.want);
  }
}

TEST(Adaptation, theRecogniserReadsEachStreamAsRowsThenOffsetsThenVarianceScales) {
  const std::vector<MeanTransform> streams = {Transform({1, 0.5, -0.25, 2}, {3, -4}),
                                              Transform({0.125}, {1e-3})};
  // After the two leading lines each stream gives its dimension count, the rows of a, the offsets
  // on one line, and a 1 for each dimension as variance scale, since only the means are
  // transformed.
  EXPECT_EQ(lipsync::MllrText(streams),
            "1\n2\n"
            "2\n1 0.5\n-0.25 2\n3 -4\n1 1\n"
            "1\n0.125\n0.001\n1\n");
}

// The sums against their definition, added up Gaussian by Gaussian: G_i = sum g/v_i x x' and
// k_i = sum s_i/v_i x with x = [1, mean], for streams within the rows' vector width and past it.
TEST(Adaptation, sumsAreThoseOfTheirDefinition) {
  for (const std::size_t dims : {std::size_t{1}, std::size_t{3}, std::size_t{13}, std::size_t{16},
                                 std::size_t{17}, std::size_t{20}}) {
    const std::size_t n = dims + 1;
    MeanTransformStats stats(dims);
    // Both are flat: g holds an n by n block for each dimension i, k a row of n. The extra entry
    // in n is the constant 1 in front of the mean, which carries the offset.
    std::vector<double> g(dims * n * n, 0), k(dims * n, 0);
    for (int gaussian = 0; gaussian < 5; ++gaussian) {
      std::vector<float> mean(dims), inverse(dims);
      std::vector<double> sum(dims);
      for (std::size_t i = 0; i < dims; ++i) {
        mean[i] = static_cast<float>(std::sin(1.3 * gaussian + 0.7 * static_cast<double>(i)));
        inverse[i] = static_cast<float>(0.5 + 0.1 * static_cast<double>((gaussian + i) % 7));
        // The sums need not match any transform of the means, because only the accumulation is
        // checked and nothing is estimated from them.
        sum[i] = std::cos(0.9 * gaussian - 0.4 * static_cast<double>(i));
      }
      const double frames = 0.25 + gaussian;
      stats.Add(mean.data(), inverse.data(), frames, sum.data());
      std::vector<double> x = {1};
      x.insert(x.end(), mean.begin(), mean.end());
      for (std::size_t i = 0; i < dims; ++i) {
        for (std::size_t r = 0; r < n; ++r) {
          for (std::size_t c = 0; c < n; ++c)
            g[(i * n + r) * n + c] += frames * inverse[i] * x[r] * x[c];
          k[i * n + r] += sum[i] * inverse[i] * x[r];
        }
      }
    }
    for (std::size_t i = 0; i < dims; ++i) {
      for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
          EXPECT_DOUBLE_EQ(stats.G(i, r, c), g[(i * n + r) * n + c])
              << dims << ": " << i << " " << r << " " << c;
        }
        EXPECT_DOUBLE_EQ(stats.K(i, r), k[i * n + r]) << dims << ": " << i << " " << r;
      }
    }
  }
}

TEST(Adaptation, meansMovedDimByDimAreThoseMovedOneByOne) {
  for (const std::size_t dims : {std::size_t{3}, std::size_t{13}}) {
    MeanTransform t = MeanTransform::Identity(dims);
    for (std::size_t i = 0; i < dims * dims; ++i)
      t.a[i] += 0.01 * std::sin(3.7 * static_cast<double>(i));
    for (std::size_t i = 0; i < dims; ++i) t.b[i] = std::cos(static_cast<double>(i));
    // 8 is a whole number of eights, while 1, 13 and 130 leave a remainder, so a loop working in
    // groups has its leftover means checked too.
    for (const std::size_t count :
         {std::size_t{1}, std::size_t{8}, std::size_t{13}, std::size_t{130}}) {
      std::vector<float> byDim(dims * count), moved(dims * count);
      for (std::size_t j = 0; j < byDim.size(); ++j) {
        byDim[j] = static_cast<float>(5 * std::sin(0.37 * static_cast<double>(j)));
      }
      lipsync::ApplyMeanTransformByDim(t, byDim.data(), count, moved.data());
      for (std::size_t k = 0; k < count; ++k) {
        std::vector<float> mean(dims), one(dims);
        // The batch layout keeps all means' values of one dimension together, so mean k is
        // gathered with a stride of count.
        for (std::size_t j = 0; j < dims; ++j) mean[j] = byDim[j * count + k];
        ApplyMeanTransform(t, mean.data(), one.data());
        for (std::size_t j = 0; j < dims; ++j) {
          // The comparison is exact, so the batch version has to round just as the single one
          // does; reordering its additions could break this.
          EXPECT_EQ(moved[j * count + k], one[j]) << dims << "x" << count << ": " << k << " " << j;
        }
      }
    }
  }
}

TEST(Adaptation, aPathDriftedWhereEnoughStartsMovedToTheLimitTheSameWay) {
  struct Case {
    std::vector<int> best;
    std::vector<double> moved;
    double later;
    double earlier;
    bool drifted;  // at a share of 0.25
  };
  const std::vector<Case> cases = {
      // None moved far.
      {{0, 10, 20, 30}, {0, 11, 19, 30.4}, 0, 0, false},
      // Within half a frame of the limit counts, further short of it not.
      {{0, 10, 20, 30}, {0, 17.5, 27.4, 30}, 0.25, 0, true},
      {{0, 10, 20, 30}, {0, 10, 12.5, 30}, 0, 0.25, true},
      // One of five is under the share.
      {{0, 10, 20, 30, 40}, {0, 18, 20, 30, 40}, 0.2, 0, false},
      // Half each way: the shares are not added.
      {{0, 10, 20, 30, 40, 50, 60, 70}, {0, 18, 20, 30, 40, 42, 60, 70}, 0.125, 0.125, false},
      {{0, 10, 20, 30}, {0, 18, 28, 30}, 0.5, 0, true},
      {{}, {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    const lipsync::StartDrift drift = lipsync::DriftOf(c.best, c.moved, 8);
    EXPECT_NEAR(drift.later, c.later, 1e-12) << c.moved.size();
    EXPECT_NEAR(drift.earlier, c.earlier, 1e-12) << c.moved.size();
    EXPECT_EQ(lipsync::LooksDrifted(drift, 0.25), c.drifted) << c.moved.size();
  }
}
