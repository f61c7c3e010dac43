#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "phoneDurations.h"

using lipsync::DurationPrior;
using lipsync::PhoneTransitions;

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

PhoneTransitions Phone(double stay) {
  PhoneTransitions a;
  for (auto& row : a) row.fill(kNone);
  for (std::size_t s = 0; s < 3; ++s) {
    a[s][s] = std::log(stay);
    a[s][s + 1] = std::log(1 - stay);
  }
  return a;
}

double Emission(std::size_t phone, int state, int frame) {
  return -0.3 * static_cast<double>((phone * 7 + static_cast<std::size_t>(state) * 3 +
                                     static_cast<std::size_t>(frame) * 5) %
                                    11);
}

double Length(std::size_t phone, int frames) {
  return -0.8 * std::abs(frames - 3 - 2 * static_cast<int>(phone));
}

// Every state path through the chain tried one by one: the starts of the likeliest, each
// phone's length weighed once.
std::vector<int> BruteForceStarts(const std::vector<PhoneTransitions>& chain, int frames) {
  double best = kNone;
  std::vector<int> bestStarts;
  const std::function<void(int, std::size_t, double, std::vector<int>)> walk =
      [&](int t, std::size_t j, double score, std::vector<int> starts) {
        score += Emission(j / 3, static_cast<int>(j % 3), t);
        const PhoneTransitions& a = chain[j / 3];
        const std::size_t s = j % 3;
        if (t == frames - 1) {
          if (j / 3 + 1 != chain.size() || a[s][3] == kNone) return;
          double total = score + a[s][3];
          for (std::size_t i = 0; i < chain.size(); ++i) {
            const int end = i + 1 < chain.size() ? starts[i + 1] : frames;
            total += Length(i, end - starts[i]);
          }
          if (total > best) {
            best = total;
            bestStarts = starts;
          }
          return;
        }
        if (a[s][s] != kNone) walk(t + 1, j, score + a[s][s], starts);
        if (s < 2 && a[s][s + 1] != kNone) walk(t + 1, j + 1, score + a[s][s + 1], starts);
        if (s == 2 && j / 3 + 1 < chain.size() && a[2][3] != kNone) {
          starts.push_back(t + 1);
          walk(t + 1, j + 1, score + a[2][3], starts);
        }
      };
  walk(0, 0, 0, {0});
  return bestStarts;
}

}  // namespace

TEST(PhoneDurations, logPriorIsZeroAtTheMedianAndHalfASpreadAway) {
  const DurationPrior prior{0.08, 0.5};
  const struct {
    double seconds;
    double expected;
  } cases[] = {{0.08, 0.0},
               {0.08 * std::exp(0.5), -0.5},
               {0.08 / std::exp(0.5), -0.5},
               {0.08 * std::exp(1.0), -2.0},
               {0.08 / std::exp(1.5), -4.5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(lipsync::DurationLogPrior(prior, c.seconds), c.expected, 1e-9) << c.seconds;
  }
  EXPECT_EQ(lipsync::DurationLogPrior(prior, 0.0), kNone);
  EXPECT_EQ(lipsync::DurationLogPrior(DurationPrior{}, 0.3), 0.0);
}

TEST(PhoneDurations, priorsFollowThePhonesOfReadSpeech) {
  EXPECT_EQ(lipsync::DurationPriorOf("SIL").median, 0.0);
  EXPECT_EQ(lipsync::DurationPriorOf("XX").median, 0.0);
  // A diphthong outlasts a full vowel, which outlasts the reduced one; DH is the shortest.
  EXPECT_GT(lipsync::DurationPriorOf("AY").median, lipsync::DurationPriorOf("AE").median);
  EXPECT_GT(lipsync::DurationPriorOf("AE").median, lipsync::DurationPriorOf("AH").median);
  EXPECT_GT(lipsync::DurationPriorOf("S").median, lipsync::DurationPriorOf("Z").median);
  EXPECT_GT(lipsync::DurationPriorOf("M").median, lipsync::DurationPriorOf("DH").median);
  EXPECT_GT(lipsync::DurationPriorOf("M").logSpread, 0.0);
}

TEST(PhoneDurations, speakingRateComparesThePriorsWithTheHeardLengths) {
  const double ah = lipsync::DurationPriorOf("AH").median;
  const double s = lipsync::DurationPriorOf("S").median;
  const struct {
    std::vector<std::string> phones;
    std::vector<double> seconds;
    double expected;
  } cases[] = {
      {{"AH", "S"}, {ah, s}, 1.0},
      {{"AH", "S"}, {ah / 2, s / 2}, 2.0},
      {{"AH", "SIL", "S"}, {ah * 2, 5.0, s * 2}, 0.5},  // silence has no prior
      {{"AH"}, {ah / 10}, 2.5},                         // clamped
      {{"AH"}, {ah * 10}, 0.4},
      {{"SIL"}, {1.0}, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(lipsync::SpeakingRate(c.phones, c.seconds, 0.4, 2.5), c.expected, 1e-9)
        << c.phones.size() << " " << c.seconds[0];
  }
}

TEST(PhoneDurations, lengthsLogPriorJudgesEachPhoneAtThePathsOwnPace) {
  const double ah = lipsync::DurationPriorOf("AH").median;
  const double ey = lipsync::DurationPriorOf("EY").median;
  const double b = lipsync::DurationPriorOf("B").median;
  const double spread = lipsync::DurationPriorOf("AH").logSpread;
  const struct {
    std::vector<std::string> phones;
    std::vector<double> seconds;
    double expected;
  } cases[] = {
      {{"AH", "B"}, {ah, b}, 0.0},
      {{"AH", "B"}, {ah / 2, b / 2}, 0.0},  // a quick speaker, every phone at that pace
      {{"AH", "SIL", "B"}, {ah, 3.0, b}, 0.0},
      // Ten times as slow, the pace clamped at half: each phone five times its scaled median.
      {{"AH", "B"}, {ah * 10, b * 10}, -std::pow(std::log(5.0) / spread, 2)},
      {{"SIL"}, {1.0}, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(lipsync::LengthsLogPrior(c.phones, c.seconds, 0.5, 2.5), c.expected, 1e-9)
        << c.phones[0] << " " << c.seconds[0];
  }
  // A vowel stretched over the closure after it, the B squeezed, is less plausible.
  EXPECT_LT(lipsync::LengthsLogPrior({"EY", "B"}, {ey * 2, b / 4}, 0.5, 2.5),
            lipsync::LengthsLogPrior({"EY", "B"}, {ey, b}, 0.5, 2.5));
}

TEST(PhoneDurations, weighedStartsAreTheLikeliestPathWithItsLengths) {
  const std::vector<PhoneTransitions> chain = {Phone(0.6), Phone(0.3), Phone(0.5)};
  for (int frames : {9, 12, 14}) {
    const std::vector<int> expected = BruteForceStarts(chain, frames);
    ASSERT_EQ(expected.size(), chain.size()) << frames;
    const std::vector<int> from(chain.size(), 0);
    const std::vector<int> to(chain.size(), frames);
    EXPECT_EQ(lipsync::DurationWeighedStarts(chain, from, to, frames, {frames, frames, frames},
                                             Emission, Length),
              expected)
        << frames;
  }
}

TEST(PhoneDurations, lengthsDecideWhereTheSoundCannot) {
  const std::vector<PhoneTransitions> chain = {Phone(0.5), Phone(0.5)};
  const auto flat = [](std::size_t, int, int) { return 0.0; };
  const struct {
    int firstLength;
    int expectedStart;
  } cases[] = {{14, 14}, {5, 5}, {10, 10}};
  for (const auto& c : cases) {
    const auto length = [&](std::size_t i, int frames) {
      return -std::abs(frames - (i == 0 ? c.firstLength : 20 - c.firstLength)) * 1.0;
    };
    const std::vector<int> starts =
        lipsync::DurationWeighedStarts(chain, {0, 0}, {20, 20}, 20, {20, 20}, flat, length);
    EXPECT_EQ(starts, (std::vector<int>{0, c.expectedStart})) << c.firstLength;
  }
}

TEST(PhoneDurations, noPathWithinTheBandsOrTheLongestLength) {
  const std::vector<PhoneTransitions> chain = {Phone(0.5), Phone(0.5)};
  const auto flat = [](std::size_t, int, int) { return 0.0; };
  const auto any = [](std::size_t, int) { return 0.0; };
  // The second phone may not start before frame 18: the first would need 18 frames of 10.
  EXPECT_TRUE(
      lipsync::DurationWeighedStarts(chain, {0, 18}, {20, 20}, 20, {10, 20}, flat, any).empty());
  // Phones of three states need three frames each.
  EXPECT_TRUE(lipsync::DurationWeighedStarts(chain, {0, 0}, {5, 5}, 5, {5, 5}, flat, any).empty());
  EXPECT_EQ(lipsync::DurationWeighedStarts(chain, {0, 0}, {6, 6}, 6, {6, 6}, flat, any),
            (std::vector<int>{0, 3}));
}

TEST(PhoneDurations, spreadsFromMedianEitherWay) {
  const DurationPrior prior{0.06, 0.5};
  const struct {
    double seconds;
    double expected;
  } cases[] = {{0.06, 0.0},
               {0.06 * std::exp(1.5), 3.0},
               {0.06 / std::exp(1.5), 3.0},
               {0.06 * std::exp(0.25), 0.5},
               {0.0, 0.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(lipsync::SpreadsFromMedian(prior, c.seconds), c.expected, 1e-9) << c.seconds;
  }
  EXPECT_EQ(lipsync::SpreadsFromMedian(DurationPrior{}, 0.5), 0.0);
}

TEST(PhoneDurations, stretchPastPaceIsSignedAgainstTheMedianAtThatPace) {
  const DurationPrior prior{0.06, 0.5};
  const struct {
    double seconds;
    double pace;
    double expected;
  } cases[] = {{0.06, 1.0, 0.0},
               {0.06 * std::exp(1.5), 1.0, 3.0},
               {0.06 / std::exp(1.5), 1.0, -3.0},
               // A quick speaker's median is shorter: the same length is held longer for it.
               {0.06, 2.0, 2.0 * std::log(2.0)},
               {0.06, 0.5, -2.0 * std::log(2.0)},
               {0.0, 1.0, 0.0},
               {0.06, 0.0, 0.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(lipsync::StretchPastPace(prior, c.seconds, c.pace), c.expected, 1e-9)
        << c.seconds << " at " << c.pace;
  }
  EXPECT_EQ(lipsync::StretchPastPace(DurationPrior{}, 0.5, 1.0), 0.0);
}

TEST(PhoneDurations, driftedStretchesAreRunsMovedTheSameWay) {
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  const std::vector<int> starts = {0, 10, 20, 30, 40, 50, 60, 70};
  const struct {
    std::vector<int> moved;
    Runs expected;
  } cases[] = {
      {{0, 10, 20, 30, 40, 50, 60, 70}, {}},
      {{0, 13, 23, 34, 40, 50, 60, 70}, {{1, 4}}},  // three later
      {{0, 13, 23, 32, 40, 50, 60, 70}, {}},        // the third only 2 later
      {{0, 13, 23, 27, 37, 47, 60, 70}, {{3, 6}}},  // two later, then three earlier
      {{0, 10, 20, 30, 40, 53, 63, 73}, {{5, 8}}},  // up to the last phone
      {{4, 14, 24, 30, 40, 50, 60, 70}, {}},        // the first phone never counts
      {{0, 7, 17, 27, 37, 50, 63, 73}, {{1, 5}}},   // the longest run whole
  };
  for (const auto& c : cases) {
    Runs runs;
    for (const lipsync::DriftedStretch& s : lipsync::DriftedStretches(starts, c.moved, 3, 3)) {
      runs.emplace_back(s.first, s.end);
    }
    EXPECT_EQ(runs, c.expected) << c.moved[1] << " " << c.moved[3] << " " << c.moved[5];
  }
  EXPECT_TRUE(lipsync::DriftedStretches(starts, {0, 13}, 1, 3).empty());
}
