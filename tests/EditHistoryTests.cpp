#include <gtest/gtest.h>

#include "EditHistory.h"

namespace {

TrackEdit EditAt(int frame, int before, int after) {
  return {frame, frame + 1, {{frame, before}}, {{frame, after}}, frame};
}

}  // namespace

TEST(EditHistory, UndoAndRedoWalkTheStepsInOrder) {
  EditHistory history;
  EXPECT_EQ(history.Undo(), nullptr);
  history.Record(EditAt(1, 0, 1));
  history.Record(EditAt(2, 0, 2));
  const TrackEdit* undone = history.Undo();
  ASSERT_NE(undone, nullptr);
  EXPECT_EQ(undone->firstFrame, 2);
  ASSERT_NE(history.Undo(), nullptr);
  EXPECT_EQ(history.Undo(), nullptr);
  const TrackEdit* redone = history.Redo();
  ASSERT_NE(redone, nullptr);
  EXPECT_EQ(redone->firstFrame, 1);
  // A new edit drops what could still be redone.
  history.Record(EditAt(3, 0, 3));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Undo()->firstFrame, 3);
  EXPECT_EQ(history.Undo()->firstFrame, 1);
  EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, TheSavedPositionIsReachedByUndoAndRedoOnly) {
  struct Case {
    const char* steps;  // r record, u undo, d redo, s mark saved, c clear
    bool atSaved;
  };
  const Case cases[] = {
      {"", false},       {"s", true},     {"sr", false},     {"sru", true},
      {"srud", false},   {"rsu", false},  {"rsud", true},    {"rrsuu", false},
      {"rrsuudd", true}, {"rsur", false}, {"rsurud", false}, {"rrsuur", false},
      {"rsc", false},    {"rscs", true},  {"rusd", false},   {"rsuuu", false},
  };
  for (const Case& c : cases) {
    EditHistory history;
    int frame = 0;
    for (const char* p = c.steps; *p != '\0'; ++p) {
      switch (*p) {
        case 'r':
          history.Record(EditAt(++frame, 0, 1));
          break;
        case 'u':
          history.Undo();
          break;
        case 'd':
          history.Redo();
          break;
        case 's':
          history.MarkSaved();
          break;
        default:
          history.Clear();
          break;
      }
    }
    EXPECT_EQ(history.AtSaved(), c.atSaved) << c.steps;
  }
}

TEST(EditHistory, KeepsAThousandStepsByDefault) {
  EditHistory history;
  history.MarkSaved();
  for (int i = 0; i < 1001; ++i) history.Record(EditAt(i, 0, 1));
  EXPECT_EQ(history.StepCount(), EditHistory::kMaxSteps);
  int undone = 0;
  while (history.Undo() != nullptr) ++undone;
  EXPECT_EQ(undone, 1000);
  // The oldest step, which led away from the saved state, is gone.
  EXPECT_FALSE(history.AtSaved());
  EXPECT_EQ(EditHistory::kMaxBytes, 64u * 1024u * 1024u);
}

TEST(EditHistory, DropsTheOldestStepsPastItsBytes) {
  TrackEdit big{0, 1000, std::vector<PhonemeKey>(1000, PhonemeKey{0, 1}), {}, 0};
  const std::size_t oneStep = sizeof(TrackEdit) + 1000 * sizeof(PhonemeKey);
  EditHistory history(100, 3 * oneStep);
  for (int i = 0; i < 5; ++i) {
    TrackEdit edit = big;
    edit.focusFrame = i;
    history.Record(std::move(edit));
  }
  EXPECT_EQ(history.StepCount(), 3u);
  EXPECT_LE(history.Bytes(), 3 * oneStep);
  EXPECT_EQ(history.Undo()->focusFrame, 4);
  EXPECT_EQ(history.Undo()->focusFrame, 3);
  EXPECT_EQ(history.Undo()->focusFrame, 2);
  EXPECT_EQ(history.Undo(), nullptr);
  // One step larger than the bound still stays undoable.
  EditHistory tight(100, 1);
  tight.Record(std::move(big));
  EXPECT_EQ(tight.StepCount(), 1u);
  EXPECT_NE(tight.Undo(), nullptr);
}

TEST(EditHistory, ClearForgetsEverything) {
  EditHistory history;
  history.Record(EditAt(1, 0, 1));
  history.Record(EditAt(2, 0, 1));
  history.Undo();
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Bytes(), 0u);
  EXPECT_FALSE(history.AtSaved());
}

TEST(EditHistory, FirstDifferenceFindsTheFirstChangedFrame) {
  using Keys = std::vector<PhonemeKey>;
  struct Case {
    Keys a, b;
    int want;
  };
  const Case cases[] = {
      {{}, {}, -1},
      {{{3, 1}}, {{3, 1}}, -1},
      {{{3, 1}}, {{3, 2}}, 3},
      {{{3, 1}}, {}, 3},
      {{}, {{7, 0}}, 7},
      {{{2, 0}, {5, 1}}, {{2, 0}, {6, 1}}, 5},
      {{{2, 0}, {5, 1}}, {{2, 0}, {5, 1}, {8, 2}}, 8},
      {{{4, 0}}, {{2, 0}, {4, 0}}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstDifference(c.a, c.b, 0, 10), c.want);
    EXPECT_EQ(FirstDifference(c.b, c.a, 0, 10), c.want);
  }
}
