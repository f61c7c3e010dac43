#include <gtest/gtest.h>

#include <sstream>

#include "MouthPreview.h"

namespace {

constexpr int kNone = 3;

// What the box shows for one step: "A".."C" unblended, "A>B 3/10" blended, "empty", or "-" for
// nothing drawn (the box keeps its picture).
std::string Describe(const PreviewAction& a) {
  const char names[] = "ABC";
  if (a.kind == PreviewAction::Nothing) return "-";
  if (a.kind == PreviewAction::Single) return std::string(1, names[a.from]);
  const int elapsed = a.frame - a.startFrame;
  const int span = a.endFrame - a.startFrame;
  if (elapsed <= 0 || span <= 0) return "empty";
  std::ostringstream s;
  s << names[a.from] << ">" << names[a.to] << " " << elapsed << "/" << span;
  return s.str();
}

class PreviewTest : public ::testing::Test {
 protected:
  void Keys(std::initializer_list<std::pair<int, int>> keys) {
    for (auto [f, p] : keys) track.Append(f, p);
  }
  // Plays from `first` with a tick on every frame up to `last`.
  std::vector<std::string> Play(int first, int last) {
    StepMouthPreview(state, track, -1, 0, kNone);
    std::vector<std::string> shown;
    for (int f = first; f <= last; ++f)
      shown.push_back(Describe(StepMouthPreview(state, track, 0, f, kNone)));
    return shown;
  }
  Pdata track;
  MouthPreview state;
};

std::vector<std::string> Blends(const char* pair, int base, int from, int to) {
  std::vector<std::string> r;
  for (int f = from; f <= to; ++f)
    r.push_back(std::string(pair) + " " + std::to_string(f - base) + "/10");
  return r;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST_F(PreviewTest, PlayFromFrameZero) {
  Keys({{10, 0}, {20, 1}, {30, 2}});
  const std::vector<std::string> expected = Join({std::vector<std::string>(10, "A"),
                                                  {"empty"},
                                                  Blends("A>B", 10, 11, 20),
                                                  {"B"},
                                                  Blends("B>C", 20, 22, 30),
                                                  std::vector<std::string>(5, "-")});
  EXPECT_EQ(Play(0, 35), expected);
}

TEST_F(PreviewTest, PlayFromFrameFifteen) {
  Keys({{10, 0}, {20, 1}, {30, 2}});
  EXPECT_EQ(Play(15, 32), Join({Blends("A>B", 10, 15, 20), Blends("B>C", 20, 21, 30), {"-", "-"}}));
}

TEST_F(PreviewTest, PlayFromFrameTwenty) {
  Keys({{10, 0}, {20, 1}, {30, 2}});
  EXPECT_EQ(Play(20, 33), Join({{"empty"}, Blends("B>C", 20, 21, 30), {"C", "-", "-"}}));
}

TEST_F(PreviewTest, NothingIsDrawnOnAnEmptyTrackOrAfterTheLastKey) {
  EXPECT_EQ(Play(0, 5), std::vector<std::string>(6, "-"));
  Keys({{10, 0}, {20, 1}});
  EXPECT_EQ(Play(21, 25), std::vector<std::string>(5, "-"));
}

TEST_F(PreviewTest, EqualNeighbourKeysDrawThePhonemeUnblended) {
  Keys({{10, 1}, {20, 1}});
  const std::vector<std::string> shown = Play(11, 20);
  EXPECT_EQ(shown, std::vector<std::string>(10, "B"));
}

TEST_F(PreviewTest, ATickThatJumpsAdvancesOneKeyAtATime) {
  Keys({{10, 0}, {20, 1}, {30, 2}, {40, 0}});
  StepMouthPreview(state, track, -1, 0, kNone);
  StepMouthPreview(state, track, 0, 0, kNone);
  StepMouthPreview(state, track, 0, 35, kNone);
  EXPECT_EQ(state.previewKey, 1);
  StepMouthPreview(state, track, 0, 36, kNone);
  EXPECT_EQ(state.previewKey, 2);
  StepMouthPreview(state, track, 0, 37, kNone);
  EXPECT_EQ(state.previewKey, 3);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, 0, 38, kNone)), "C>A 8/10");
}

TEST_F(PreviewTest, ResetMakesTheNextPlayLookTheKeysUpAfresh) {
  Keys({{10, 0}, {20, 1}});
  Play(0, 25);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, -1, 0, kNone)), "-");
  EXPECT_FALSE(state.previewStarted);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, 0, 15, kNone)), "A>B 5/10");
}

TEST(Blend, ScalesThenDividesInSinglePrecision) {
  ShapePoint a[6];
  ShapePoint b[6];
  for (int i = 0; i < 6; ++i) {
    a[i] = {10.0f * i, 20.0f};
    b[i] = {10.0f * i + 30.0f, 50.0f};
  }
  ShapePoint out[6];
  ASSERT_TRUE(BlendOutline(a, b, 13, 10, 20, out));
  EXPECT_FLOAT_EQ(out[2].x, 29.0f);
  EXPECT_FLOAT_EQ(out[2].y, 29.0f);
  EXPECT_FALSE(BlendOutline(a, b, 10, 10, 20, out));
  EXPECT_FALSE(BlendOutline(a, b, 12, 10, 10, out));
  ASSERT_TRUE(BlendOutline(a, a, 17, 10, 20, out));
  EXPECT_FLOAT_EQ(out[5].x, a[5].x);
  // 1 x 5 / 6 is 0.833333313f; dividing first, 1 / 6 x 5, would give 0.833333373f.
  for (int i = 0; i < 6; ++i) {
    a[i] = {0.0f, 0.0f};
    b[i] = {1.0f, 1.0f};
  }
  ASSERT_TRUE(BlendOutline(a, b, 15, 10, 16, out));
  EXPECT_EQ(out[0].x, 0.833333313f);
  EXPECT_EQ(out[3].y, 0.833333313f);
}

TEST_F(PreviewTest, KeysAtTheEndsOfTheIntRangeBlendWithoutOverflow) {
  constexpr int kMax = 2147483647;
  constexpr int kMin = -2147483647 - 1;
  Keys({{kMax, 1}});
  StepMouthPreview(state, track, -1, 0, kNone);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, 0, kMax - 1, kNone)), "B");
  EXPECT_EQ(state.previewEndFrame, std::int64_t{kMax} + 1);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, 0, kMax, kNone)), "-");
  StepMouthPreview(state, track, -1, 0, kNone);
  EXPECT_EQ(Describe(StepMouthPreview(state, track, 0, kMax, kNone)), "-") << "played from the key";

  track.Clear();
  Keys({{kMin, 0}, {kMax, 1}});
  StepMouthPreview(state, track, -1, 0, kNone);
  const PreviewAction a = StepMouthPreview(state, track, 0, 0, kNone);
  ASSERT_EQ(a.kind, PreviewAction::Blend);
  EXPECT_EQ(a.startFrame, kMin);
  EXPECT_EQ(a.endFrame, kMax);
  ShapePoint from[6];
  ShapePoint to[6];
  for (int i = 0; i < 6; ++i) {
    from[i] = {0.0f, 0.0f};
    to[i] = {100.0f, -100.0f};
  }
  ShapePoint out[6];
  ASSERT_TRUE(BlendOutline(from, to, a.frame, a.startFrame, a.endFrame, out));
  EXPECT_NEAR(out[0].x, 50.0f, 0.01f) << "frame 0 is half way";
  EXPECT_NEAR(out[0].y, -50.0f, 0.01f);
  ASSERT_TRUE(BlendOutline(from, to, kMax, kMin, kMax, out));
  EXPECT_FLOAT_EQ(out[3].x, 100.0f);
  EXPECT_FALSE(BlendOutline(from, to, kMin, kMax, kMin, out));
}

TEST(PointOps, DivisionByZeroLeavesThePoint) {
  const ShapePoint p{3.5f, -2.0f};
  EXPECT_FLOAT_EQ(PointDiv(p, 0.0f).x, 3.5f);
  EXPECT_FLOAT_EQ(PointDiv(p, 0.0f).y, -2.0f);
  EXPECT_FLOAT_EQ(PointDiv(p, 2.0f).x, 1.75f);
  EXPECT_FLOAT_EQ(PointAdd(p, p).y, -4.0f);
  EXPECT_FLOAT_EQ(PointSub(p, p).x, 0.0f);
  EXPECT_FLOAT_EQ(PointScale(p, 3.0f).x, 10.5f);
}
