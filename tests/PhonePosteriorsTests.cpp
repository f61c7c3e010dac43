#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "phonePosteriors.h"

using lipsync::FramePosterior;
using lipsync::PhoneTransitions;

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

PhoneTransitions Phone(double stay, double skip = 0) {
  const double go = 1 - stay - skip;
  PhoneTransitions a;
  for (auto& row : a) row.fill(kNone);
  for (std::size_t s = 0; s < 3; ++s) {
    a[s][s] = std::log(stay);
    a[s][s + 1] = std::log(go);
    if (skip > 0 && s < 2) a[s][s + 2] = std::log(skip);
  }
  return a;
}

double Emission(std::size_t phone, int state, int frame) {
  return -0.3 * static_cast<double>((phone * 7 + static_cast<std::size_t>(state) * 3 +
                                     static_cast<std::size_t>(frame) * 5) %
                                    11);
}

// Every path through the chain summed one by one: the probability that `phone` starts at
// each frame.
std::vector<double> BruteForceStarts(const std::vector<PhoneTransitions>& chain, int frames,
                                     std::size_t phone) {
  const std::size_t states = 3 * chain.size();
  std::vector<double> byFrame(static_cast<std::size_t>(frames), 0.0);
  double total = 0;
  const std::function<void(int, std::size_t, double, int)> walk = [&](int t, std::size_t j,
                                                                      double logWeight, int start) {
    if (j >= 3 * phone && start < 0) start = t;
    logWeight += Emission(j / 3, static_cast<int>(j % 3), t);
    const PhoneTransitions& a = chain[j / 3];
    if (t == frames - 1) {
      if (j / 3 + 1 != chain.size() || a[j % 3][3] == kNone) return;
      const double w = std::exp(logWeight + a[j % 3][3]);
      total += w;
      byFrame[static_cast<std::size_t>(start)] += w;
      return;
    }
    for (std::size_t k = j; k < states && k <= j + 2; ++k) {
      double move = kNone;
      if (k / 3 == j / 3) {
        move = a[j % 3][k % 3];
      } else if (k % 3 == 0) {
        move = a[j % 3][3];
      }
      if (move != kNone) walk(t + 1, k, logWeight + move, start);
    }
  };
  walk(0, 0, 0.0, phone == 0 ? 0 : -1);
  for (double& p : byFrame) p /= total;
  return byFrame;
}

}  // namespace

TEST(PhonePosteriors, APhoneLastsAtLeastTheFramesOfItsShortestWayThrough) {
  PhoneTransitions none;
  for (auto& row : none) row.fill(kNone);
  PhoneTransitions straight = none;
  straight[0][1] = straight[1][2] = straight[2][3] = std::log(0.5);
  PhoneTransitions exitEarly = straight;
  exitEarly[1][3] = std::log(0.1);
  const std::pair<PhoneTransitions, int> cases[] = {
      {Phone(0.5), 3}, {Phone(0.5, 0.2), 2}, {straight, 3}, {exitEarly, 2}, {none, 0}};
  for (const auto& [transitions, frames] : cases) {
    EXPECT_EQ(lipsync::FewestFrames(transitions), frames);
  }
}

TEST(PhonePosteriors, StartsAreThoseOfEveryPathSummed) {
  struct Case {
    std::vector<PhoneTransitions> chain;
    int frames;
  };
  const Case cases[] = {
      {{Phone(0.5), Phone(0.5)}, 8},
      {{Phone(0.8), Phone(0.3)}, 9},
      {{Phone(0.6, 0.2), Phone(0.5)}, 7},
      {{Phone(0.5), Phone(0.7), Phone(0.4)}, 11},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    const Case& k = cases[c];
    const std::vector<int> from(k.chain.size(), 0);
    const std::vector<int> to(k.chain.size(), k.frames);
    const auto posteriors = lipsync::PhoneStartPosteriors(k.chain, from, to, k.frames, Emission);
    ASSERT_EQ(posteriors.size(), k.chain.size()) << c;
    for (std::size_t i = 0; i < k.chain.size(); ++i) {
      const std::vector<double> expected = BruteForceStarts(k.chain, k.frames, i);
      std::vector<double> got(expected.size(), 0.0);
      for (const FramePosterior& p : posteriors[i])
        got[static_cast<std::size_t>(p.frame)] += p.posterior;
      for (std::size_t t = 0; t < expected.size(); ++t) {
        EXPECT_NEAR(got[t], expected[t], 1e-9) << "case " << c << " phone " << i << " frame " << t;
      }
    }
  }
}

TEST(PhonePosteriors, APhoneStartsOnlyWithinItsFrames) {
  const std::vector<PhoneTransitions> chain = {Phone(0.5), Phone(0.5)};
  // The second phone may not be heard before frame 5.
  const auto posteriors = lipsync::PhoneStartPosteriors(chain, {0, 5}, {10, 10}, 10, Emission);
  ASSERT_EQ(posteriors.size(), 2u);
  double sum = 0;
  for (const FramePosterior& p : posteriors[1]) {
    EXPECT_GE(p.frame, 5);
    sum += p.posterior;
  }
  EXPECT_NEAR(sum, 1.0, 1e-9);
}

TEST(PhonePosteriors, NoPathThroughTheChainGivesNone) {
  const std::vector<PhoneTransitions> chain = {Phone(0.5), Phone(0.5)};
  // Six states without skips need six frames.
  EXPECT_TRUE(lipsync::PhoneStartPosteriors(chain, {0, 0}, {5, 5}, 5, Emission).empty());
  // The first phone must hold frame 0.
  EXPECT_TRUE(lipsync::PhoneStartPosteriors(chain, {1, 0}, {9, 9}, 9, Emission).empty());
}

TEST(PhonePosteriors, TheMeanStartWeighsEachFrameByItsPosterior) {
  struct Case {
    std::vector<FramePosterior> starts;
    double mean;
  };
  const Case cases[] = {
      {{}, 7.0},          // none: the fallback
      {{{4, 0.0}}, 7.0},  // weighing nothing
      {{{5, 1.0}}, 5.0},
      {{{5, 0.5}, {6, 0.5}}, 5.5},
      {{{4, 0.25}, {5, 0.5}, {8, 0.25}}, 5.5},
      {{{10, 2.0}, {11, 6.0}}, 10.75},  // weights need not add up to one
  };
  for (const Case& c : cases) EXPECT_NEAR(lipsync::MeanStart(c.starts, 7.0), c.mean, 1e-12);
}

TEST(PhonePosteriors, TheMedianStartHasHalfThePosteriorBeforeIt) {
  struct Case {
    std::vector<FramePosterior> starts;
    double median;
  };
  const Case cases[] = {
      {{}, 7.0},          // none: the fallback
      {{{4, 0.0}}, 7.0},  // weighing nothing
      {{{5, 1.0}}, 5.0},  // a frame's mass lies over the half frame either side
      {{{5, 0.5}, {6, 0.5}}, 5.5},
      // A long tail moves the mean (6.0) but not the median.
      {{{4, 0.25}, {5, 0.5}, {9, 0.25}}, 5.0},
      {{{10, 0.6}, {13, 0.4}}, 9.5 + 0.5 / 0.6},
      {{{10, 0.0}, {11, 1.0}}, 11.0},              // a frame of no weight is passed over
      {{{10, 2.0}, {11, 6.0}}, 10.5 + 2.0 / 6.0},  // weights need not add up to one
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lipsync::MedianStart(c.starts, 7.0), c.median, 1e-12) << c.starts.size();
  }
}

TEST(PhonePosteriors, TheSpreadIsTheStartsStandardDeviation) {
  struct Case {
    std::vector<FramePosterior> starts;
    double spread;
  };
  const Case cases[] = {
      {{}, 0.0},
      {{{4, 0.0}}, 0.0},
      {{{5, 1.0}}, 0.0},
      {{{5, 0.5}, {7, 0.5}}, 1.0},
      {{{4, 0.25}, {5, 0.5}, {6, 0.25}}, std::sqrt(0.5)},
      {{{10, 2.0}, {14, 2.0}}, 2.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lipsync::StartSpread(c.starts), c.spread, 1e-12) << c.starts.size();
  }
}

TEST(PhonePosteriors, AnEdgesCurveFollowsItsPosteriorSpread) {
  struct Case {
    double start, spreadFrames, shift, spreads, least;
    double centre, width;
  };
  const Case cases[] = {
      {0.5, 1.0, 0.0, 2.0, 0.005, 0.5, 0.02},
      {0.5, 1.5, -0.01, 2.0, 0.005, 0.49, 0.03},
      {0.5, 0.2, 0.0, 2.0, 0.005, 0.5, 0.01},  // narrower than the least
      {1.0, 0.0, 0.01, 1.0, 0.005, 1.01, 0.005},
  };
  for (const Case& c : cases) {
    const lipsync::EdgeCurve curve =
        lipsync::EdgeCurveOf(c.start, c.spreadFrames, 0.01, c.shift, c.spreads, c.least);
    EXPECT_NEAR(curve.centre, c.centre, 1e-12) << c.spreadFrames;
    EXPECT_NEAR(curve.width, c.width, 1e-12) << c.spreadFrames;
  }
}

TEST(PhonePosteriors, PosteriorStartsStayNearTheBestPathAndInOrder) {
  struct Case {
    std::vector<int> best;
    std::vector<std::vector<FramePosterior>> starts;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // The medians themselves.
      {{0, 10, 20}, {{{0, 1}}, {{10, 0.5}, {11, 0.5}}, {{19, 1}}}, {0, 10.5, 19}},
      {{0, 10, 20}, {{{0, 1}}, {{10, 0.6}, {13, 0.4}}, {{20, 1}}}, {0, 9.5 + 0.5 / 0.6, 20}},
      // A phone with no posteriors keeps its best-path start.
      {{0, 10, 20}, {{{0, 1}}, {}, {{21, 1}}}, {0, 10, 21}},
      // No further than 3 frames from the best path.
      {{0, 10, 20}, {{{0, 1}}, {{16, 1}}, {{20, 1}}}, {0, 13, 20}},
      // Each phone keeps a frame: a start pushed up to the one before it moves on.
      {{0, 10, 12}, {{{0, 1}}, {{12, 1}}, {{11, 1}}}, {0, 12, 13}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    const std::vector<double> got =
        lipsync::PosteriorStarts(cases[c].best, cases[c].starts, 3.0, 1.0);
    ASSERT_EQ(got.size(), cases[c].expected.size()) << c;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], cases[c].expected[i], 1e-12) << "case " << c << " phone " << i;
    }
  }
}
