#include <gtest/gtest.h>

#include <vector>

#include "eval/edgeCensus.h"

TEST(EdgeCensus, EachWrongFrameIsLateOrEarlyAtItsChange) {
  struct Case {
    std::vector<int> truth, predicted;
    std::vector<WrongFrame> want;
  };
  const Case cases[] = {
      {{0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}, {}},
      // The change keyed two frames late: both frames still show the shape before.
      {{0, 0, 1, 1, 1}, {0, 0, 0, 0, 1}, {{2, 2, EdgeMiss::Late, 1}, {3, 2, EdgeMiss::Late, 2}}},
      // A frame early.
      {{0, 0, 1, 1, 1}, {0, 1, 1, 1, 1}, {{1, 2, EdgeMiss::Early, 1}}},
      // A shape neither side has.
      {{0, 0, 1, 1, 1}, {0, 0, 2, 1, 1}, {{2, 2, EdgeMiss::Other, 1}}},
      // Late at one change and early at the next alike: the nearer change.
      {{0, 1, 1, 1, 0}, {0, 0, 0, 1, 0}, {{1, 1, EdgeMiss::Late, 1}, {2, 1, EdgeMiss::Late, 2}}},
      {{0, 1, 1, 0, 0}, {0, 1, 0, 0, 0}, {{2, 3, EdgeMiss::Early, 1}}},
      // No change at all.
      {{0, 0, 0}, {0, 1, 0}, {{1, -1, EdgeMiss::Other, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<WrongFrame> got = WrongFramesOf(c.truth, c.predicted);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].frame, c.want[i].frame);
      EXPECT_EQ(got[i].change, c.want[i].change) << "frame " << got[i].frame;
      EXPECT_EQ(got[i].miss, c.want[i].miss) << "frame " << got[i].frame;
      EXPECT_EQ(got[i].off, c.want[i].off) << "frame " << got[i].frame;
    }
  }
}

TEST(EdgeCensus, AChangeIsClassedByThePhonesOfTheNearestEdgeOfShapes) {
  // At 10 fps: a pause, M (shape 1), AA (2), a second AA, then S (3).
  const std::vector<TruePhone> phones = {{0.0, 0.2, 0, "sil"},
                                         {0.2, 0.31, 1, "nasal"},
                                         {0.31, 0.5, 2, "vowel"},
                                         {0.5, 0.6, 2, "vowel"},
                                         {0.6, 0.9, 3, "fricative"}};
  struct Case {
    int change;
    std::string want;
  };
  const Case cases[] = {{2, "sil>nasal"},       {3, "nasal>vowel"},     {4, "nasal>vowel"},
                        {6, "vowel>fricative"}, {5, "vowel>fricative"}, {9, "?"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeClass(phones, c.change, 10, 1), c.want) << c.change;
  }
  EXPECT_EQ(PhoneClass("R|HH"), "liquid");
  EXPECT_EQ(PhoneClass("NG"), "nasal");
  EXPECT_EQ(PhoneClass("AY"), "vowel");
  EXPECT_EQ(PhoneClass("SIL"), "sil");
}
