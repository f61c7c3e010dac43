#include <gtest/gtest.h>

#include "autoKeyPlan.h"

TEST(AutoKeyPlan, RangeChoicesGiveTheirFrames) {
  struct Case {
    int choice, frameCount, loc1, loc2, firstFrame;
    int wantFirst, wantEnd;
  };
  const Case cases[] = {
      {rangeWhole, 100, 5, 50, 40, 0, 100},       {rangeLocations, 100, 5, 50, 40, 5, 50},
      {rangeVisible, 100, 5, 50, 40, 40, 50},     {rangeVisible, 100, 0, 0, 91, 91, 100},
      {rangeVisible, 5, 0, 0, 0, 0, 5},           {rangeLocations, 100, 50, 5, 0, 50, 5},
      {rangeLocations, 100, 80, 500, 0, 80, 100}, {rangeWhole, 0, 0, 0, 0, 0, 0},
      {rangeLocations, 100, 20, 20, 0, 20, 20},
  };
  for (const Case& c : cases) {
    const FrameRange r = AutoKeyRange(c.choice, c.frameCount, c.loc1, c.loc2, c.firstFrame, 10);
    EXPECT_EQ(r.first, c.wantFirst) << c.choice << " " << c.loc1 << ":" << c.loc2;
    EXPECT_EQ(r.end, c.wantEnd) << c.choice << " " << c.loc1 << ":" << c.loc2;
  }
  EXPECT_TRUE(AutoKeyRange(rangeLocations, 100, 50, 5, 0, 10).Empty());
  EXPECT_TRUE(AutoKeyRange(rangeWhole, 0, 0, 0, 0, 10).Empty());
  EXPECT_FALSE(AutoKeyRange(rangeWhole, 1, 0, 0, 0, 10).Empty());
}

TEST(AutoKeyPlan, FillKeepsEveryKeyAndAddsOnlyOnFreeFrames) {
  const std::vector<PhonemeKey> existing = {{2, 0}, {6, 1}};
  const std::vector<PhonemeKey> generated = {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 0}};
  const std::vector<PhonemeKey> merged = FillEmptyFrames(existing, generated);
  std::vector<std::pair<int, int>> got;
  for (const PhonemeKey& k : merged) got.emplace_back(k.frame, k.phoneme);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}, {4, 2}, {6, 1}, {8, 0}}));
}

TEST(AutoKeyPlan, BlankTextAndWordLists) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText(" \r\n\t "));
  EXPECT_FALSE(IsBlankText("  a "));
  EXPECT_EQ(WordList({"zorp", "qx"}), "\n  zorp\n  qx");
}
