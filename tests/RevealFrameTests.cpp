#include <gtest/gtest.h>

#include "revealFrame.h"

TEST(RevealFrame, AVisibleFrameKeepsTheWindowOthersComeToTheCentre) {
  struct Case {
    int frame, firstFrame, frameCount, wantFirst, wantCell;
  };
  const Case cases[] = {
      {45, 40, 100, 40, 5}, {40, 40, 100, 40, 0}, {49, 40, 100, 40, 9}, {50, 40, 100, 45, 5},
      {3, 40, 100, 0, 3},   {98, 0, 100, 91, 7},  {100, 0, 100, 91, 9}, {7, 0, 5, 0, 7},
      {12, 0, 5, 0, 9},     {39, 40, 100, 34, 5},
  };
  for (const Case& c : cases) {
    const SheetPlace place = RevealFrame(c.frame, c.firstFrame, c.frameCount, 10);
    EXPECT_EQ(place.firstFrame, c.wantFirst) << c.frame << " from " << c.firstFrame;
    EXPECT_EQ(place.cell, c.wantCell) << c.frame << " from " << c.firstFrame;
  }
}
