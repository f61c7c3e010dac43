#include <gtest/gtest.h>

#include <functional>

#include "commandIds.h"
#include "frameMath.h"
#include "sheetLayout.h"
#include "sheetNavigation.h"
#include "windowFixture.h"

namespace {

constexpr int kNone = 3;

class SheetViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UsePhonemes(ThreePhonemes());
    Start();
  }
  // Loads a recording of `frames` frames at 25 fps straight into the sheet.
  void Frames(int frames) {
    ASSERT_EQ(sheet().LoadWave(MakeWave("w.wav", frames / 25.0)), 0);
    ASSERT_EQ(SheetState.frameCount, frames);
    sheet().RefreshSheet();
  }
  void At(int firstFrame, int cell) {
    SheetState.firstFrame = firstFrame;
    SheetState.cursorCell = cell;
    sheet().RefreshSheet();
  }
  int Window(int i) { return sheet().track.window[static_cast<std::size_t>(i)]; }
};

}  // namespace

TEST_F(SheetViewTest, ArrowKeysMoveTheCursorAndScrollAtTheEnds) {
  Frames(100);
  struct Case {
    int firstFrame, cell, key, wantFirst, wantCell;
  };
  const Case cases[] = {
      {91, 9, vk_Right, 91, 9}, {40, 9, vk_Right, 41, 9}, {0, 0, vk_Left, 0, 0},
      {40, 0, vk_Left, 39, 0},  {40, 4, vk_Right, 40, 5}, {40, 4, vk_Left, 40, 3},
  };
  for (const Case& c : cases) {
    At(c.firstFrame, c.cell);
    window->HandleKey(c.key, 0);
    EXPECT_EQ(SheetState.firstFrame, c.wantFirst) << c.firstFrame << "/" << c.cell;
    EXPECT_EQ(SheetState.cursorCell, c.wantCell) << c.firstFrame << "/" << c.cell;
    EXPECT_EQ(sheet().windowOrigin, SheetState.firstFrame);
  }
}

TEST_F(SheetViewTest, ScrollingStoresTheWindowAndLoadsTheNextFrames) {
  Frames(100);
  At(40, 9);
  window->HandleKey('a', 0);  // frame 49
  window->HandleKey(vk_Right, 0);
  EXPECT_EQ(SheetState.firstFrame, 41);
  EXPECT_EQ(sheet().track.KeyCount(), 1);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 49);
  EXPECT_EQ(Window(8), 1);
  EXPECT_EQ(Window(9), kNone);
}

TEST_F(SheetViewTest, ShortRecordingsKeepTheWindowAtZero) {
  Frames(5);
  At(0, 9);
  window->HandleKey(vk_Right, 0);
  EXPECT_EQ(SheetState.firstFrame, 0);
  EXPECT_EQ(SheetState.cursorCell, 9);
  SheetState.frameCount = 0;
  window->HandleKey(vk_Right, 0);
  EXPECT_EQ(SheetState.firstFrame, 0);
  SheetState.frameCount = 5;
  for (ItemVal id : {cmdForward10, cmdBack10, cmdGotoEnd}) {
    window->HandleCommand(id, 0, C_Button);
    EXPECT_EQ(SheetState.firstFrame, 0) << id;
  }
  EXPECT_FALSE(PageForward());
  EXPECT_FALSE(PageBack());
  EXPECT_FALSE(GotoEnd());
}

TEST_F(SheetViewTest, PagingRules) {
  SheetState.frameCount = 100;
  SheetState.firstFrame = 85;
  EXPECT_TRUE(PageForward());
  EXPECT_EQ(SheetState.firstFrame, 91);
  SheetState.firstFrame = 7;
  EXPECT_TRUE(PageBack());
  EXPECT_EQ(SheetState.firstFrame, 0);
  SheetState.firstFrame = 33;
  EXPECT_TRUE(GotoEnd());
  EXPECT_EQ(SheetState.firstFrame, 91);
  GotoStart();
  EXPECT_EQ(SheetState.firstFrame, 0);
}

TEST_F(SheetViewTest, CentreOnFrame) {
  SheetState.frameCount = 100;
  struct Case {
    int frame, first;
  };
  for (const Case& c : {Case{50, 45}, Case{2, 0}, Case{96, 91}, Case{97, 91}, Case{150, 91},
                        Case{5, 0}, Case{6, 1}}) {
    SheetState.cursorCell = 0;
    CentreOnFrame(c.frame);
    EXPECT_EQ(SheetState.firstFrame, c.first) << c.frame;
    EXPECT_EQ(SheetState.cursorCell, 5) << c.frame;
  }
}

TEST_F(SheetViewTest, UpAndDownCycleThroughThePhonemesAndNone) {
  const std::vector<std::pair<vKey, int>> steps = {
      {vk_Up, 0},       {vk_Up, 1},   {vk_Up, 2},   {vk_Up, kNone},    {vk_Up, 0},
      {vk_Down, kNone}, {vk_Down, 2}, {vk_Down, 1}, {vk_Delete, kNone}};
  for (const auto& [key, want] : steps) {
    window->HandleKey(key, 0);
    EXPECT_EQ(sheet().currentPhoneme, want);
    EXPECT_EQ(Window(0), want);
  }
  EXPECT_EQ(window->changed, 1);
}

TEST_F(SheetViewTest, AnEditSurvivesARepaintAndAScrollAwayAndBack) {
  Frames(100);
  At(20, 3);
  window->HandleKey('e', 0);
  sheet().RepaintAll();
  EXPECT_EQ(Window(3), 2);
  window->HandleCommand(cmdForward10, 0, C_Button);
  EXPECT_EQ(SheetState.firstFrame, 30);
  EXPECT_EQ(Window(3), kNone);
  window->HandleCommand(cmdBack10, 0, C_Button);
  EXPECT_EQ(Window(3), 2);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 23);
  EXPECT_EQ(sheet().currentPhoneme, 2);
}

TEST_F(SheetViewTest, LeftClickSelectsTheCellUnderTheColumn) {
  struct Case {
    int x, button, cell;
  };
  for (const Case& c : {Case{151, 1, 4}, Case{691, 1, 4}, Case{152, 1, 0}, Case{204, 1, 0},
                        Case{205, 1, 1}, Case{690, 1, 9}, Case{400, 3, 4}, Case{400, 2, 4}}) {
    SheetState.cursorCell = 4;
    sheet().MouseUp(c.x, 60, c.button);
    EXPECT_EQ(SheetState.cursorCell, c.cell) << c.x << " button " << c.button;
  }
  EXPECT_EQ(window->changed, 0);
}

TEST_F(SheetViewTest, AClickFetchesTheNewCellsPhoneme) {
  window->HandleKey('a', 0);
  sheet().MouseUp(sheet::CursorX(6), 170, 1);
  EXPECT_EQ(sheet().currentPhoneme, kNone);
  sheet().MouseUp(sheet::CursorX(0), 10, 1);
  EXPECT_EQ(sheet().currentPhoneme, 1);
}

TEST_F(SheetViewTest, ReloadDropsTheWindowWhileARefreshStoresIt) {
  Frames(100);
  At(40, 2);
  window->HandleKey('a', 0);  // frame 42, only in the window
  // A cancelled Open: the sheet goes back to frame 0 and the edit is stored at 42.
  SheetState.firstFrame = 0;
  sheet().RefreshSheet();
  ASSERT_EQ(sheet().track.KeyCount(), 1);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 42);

  // A successful Open: the window is reloaded from the new track without storing.
  At(40, 2);
  window->HandleKey('e', 0);
  Pdata replacement;
  replacement.Append(1, 0);
  sheet().track.ReplaceKeys(std::move(replacement));
  SheetState.firstFrame = 0;
  sheet().ReloadWindow();
  sheet().RefreshSheet();
  ASSERT_EQ(sheet().track.KeyCount(), 1);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 1);
  EXPECT_EQ(Window(1), 0);
}

TEST_F(SheetViewTest, AFailedStoreKeepsTheWindowWhereItsFramesAre) {
  Frames(100);
  At(40, 0);
  window->HandleKey('a', 0);
  sheet().track.SetKeyLimit(0);
  seam.Clear();
  window->HandleCommand(cmdForward10, 0, C_Button);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Memory Error"});
  EXPECT_EQ(SheetState.firstFrame, 40);
  EXPECT_EQ(sheet().windowOrigin, 40);
  EXPECT_EQ(Window(0), 1);
  seam.Clear();
  window->HandleKey(vk_Right, 0);
  for (int i = 0; i < 9; ++i) window->HandleKey(vk_Right, 0);
  EXPECT_EQ(SheetState.firstFrame, 40);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Memory Error"});
  sheet().track.SetKeyLimit(-1);
  window->HandleKey(vk_Right, 0);
  EXPECT_EQ(SheetState.firstFrame, 41);
  EXPECT_EQ(sheet().track.KeyFrameAt(0), 40);
}

namespace {

constexpr std::uint32_t kBlackPixel = 0x000000;

// Black pixels of the sheet outside the cursor's two boxes in `cell` and outside the waveform.
int StrayBlack(const WavCanvasPane& s, int cell) {
  const int left = sheet::CellLeft(cell) - 1;
  const int right = sheet::CellLeft(cell) + 51;
  int stray = 0;
  for (int y = 0; y < 182; ++y) {
    for (int x = 150; x < 695; ++x) {
      const bool cursor =
          x >= left && x <= right && ((y >= 2 && y <= 23) || (y >= 152 && y <= 178));
      const bool wave = y >= 26 && y <= 124;
      if (!cursor && !wave && s.PixelAt(x, y) == kBlackPixel) ++stray;
    }
  }
  return stray;
}

bool CursorDrawnAt(const WavCanvasPane& s, int cell) {
  const int l = sheet::CellLeft(cell);
  // The preview box's outline covers the outer left column in cell 0: the middle one is checked.
  for (auto [x, y] : {std::pair{l, 12},
                      {l + 51, 12},
                      {l + 20, 2},
                      {l + 20, 23},
                      {l, 165},
                      {l + 51, 165},
                      {l + 20, 152},
                      {l + 20, 178}}) {
    if (s.PixelAt(x, y) != kBlackPixel) return false;
  }
  return true;
}

// Compares a box of the sheet with `text` drawn alone in `font` on white.
bool ShowsText(const WavCanvasPane& s, int left, int top, int right, int bottom, int centre,
               int baseline, const std::string& text, const vFont& font) {
  vCanvasPane reference;
  reference.SetFont(font);
  reference.SetPen(vPen(sheet::colorTint, 1));
  reference.DrawText(centre - reference.TextWidth(text) / 2, baseline, text);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (s.PixelAt(x, y) != reference.PixelAt(x, y)) return false;
    }
  }
  return true;
}

// Every time label and frame number shows the frames from firstFrame on, whole.
bool LabelsShowTheWindow(const WavCanvasPane& s) {
  for (int i = 0; i < sheet::kCells; ++i) {
    const int l = sheet::CellLeft(i);
    const int f = SheetState.firstFrame + i;
    const int centre = sheet::kLabelCentre + sheet::kCellWidth * i;
    if (!ShowsText(s, l + 2, 5, l + 48, 20, centre, 20, FrameTimeLabel(f, SheetState.fps),
                   s.timeLabelFont) ||
        !ShowsText(s, l + 2, 130, l + 46, 144, centre, 145, std::to_string(f), s.labelFont)) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(SheetViewTest, AfterEveryCommandTheSheetShowsOneCursorAndWholeLabels) {
  Frames(100);
  const std::string wave = MakeWave("next.wav", 3.0);
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"Right x3",
       [&] {
         for (int k = 0; k < 3; ++k) window->HandleKey(vk_Right, 0);
       }},
      {"toggle 1", [&] { window->ClickControl(cmdGotoLoc1); }},
      {"Goto Frame 37",
       [&] {
         seam.dialogScripts.push_back([](vModalDialog& d) {
           d.TypeText(idLoc1Field, "37");
           d.PressButton(idOk);
         });
         window->HandleCommand(cmdGotoSelect, 0, C_Button);
       }},
      {"Right", [&] { window->HandleKey(vk_Right, 0); }},
      {"toggle 2", [&] { window->ClickControl(cmdGotoLoc2); }},
      {"File > New",
       [&] {
         seam.files.push_back(wave);
         seam.dialogScripts.push_back([](vModalDialog& d) {
           d.PressButton(idLoadWave);
           d.PressButton(idOk);
         });
         window->HandleCommand(cmdNew, 0, C_Button);
       }},
  };
  for (const Step& step : steps) {
    step.run();
    EXPECT_EQ(StrayBlack(sheet(), SheetState.cursorCell), 0) << step.name;
    EXPECT_TRUE(CursorDrawnAt(sheet(), SheetState.cursorCell)) << step.name;
    EXPECT_TRUE(LabelsShowTheWindow(sheet())) << step.name;
  }
  EXPECT_EQ(SheetState.frameCount, 75) << "the new project is open";
  EXPECT_EQ(SheetState.cursorCell, 0);
}

TEST_F(SheetViewTest, AFailedStoreIsUndoneBeforeTheSheetIsDrawn) {
  Frames(100);
  At(40, 0);
  window->HandleKey('a', 0);
  sheet().track.SetKeyLimit(0);
  CentreOnFrame(70);
  sheet().RefreshSheet();
  EXPECT_EQ(SheetState.firstFrame, 40);
  EXPECT_TRUE(LabelsShowTheWindow(sheet())) << "the boxes show the frames the window holds";
  // A failed Open puts firstFrame to 0 before the sheet is drawn again.
  seam.answers.push_back(1);
  seam.files.push_back((folder / "gone.txt"));
  window->HandleCommand(cmdOpen, 0, C_Button);
  EXPECT_EQ(SheetState.firstFrame, 40);
  EXPECT_TRUE(LabelsShowTheWindow(sheet()));
  // The next edit lands on the frame under the cursor's label.
  sheet().track.SetKeyLimit(-1);
  SheetState.cursorCell = 5;
  window->HandleKey('e', 0);
  ASSERT_EQ(sheet().track.StoreWindow(SheetState.firstFrame), 0);
  ASSERT_EQ(sheet().track.KeyCount(), 2);
  EXPECT_EQ(sheet().track.KeyFrameAt(1), 45);
}

namespace {

// Pixels of the sheet's drawing area where the two differ, and the first of them.
struct PixelDiff {
  int count = 0;
  int x = -1;
  int y = -1;
};
PixelDiff ComparePixels(const vCanvasPane& a, const vCanvasPane& b) {
  PixelDiff diff;
  for (int y = 0; y < sheet::kSheetHeight; ++y) {
    for (int x = 0; x < sheet::kSheetWidth; ++x) {
      if (a.PixelAt(x, y) == b.PixelAt(x, y)) continue;
      if (diff.count++ == 0) {
        diff.x = x;
        diff.y = y;
      }
    }
  }
  return diff;
}

}  // namespace

TEST_F(SheetViewTest, AScrolledSheetShowsThePixelsOfAFreshDrawing) {
  // 40 frames at 25 fps whose samples differ from column to column, and keys of every kind.
  constexpr int kFrames = 40;
  WavSpec wav;
  wav.samples = Pcm16(kFrames * 1764);
  for (std::uint32_t i = 0; i < kFrames * 1764; ++i)
    PutSample16(wav.samples, i,
                static_cast<std::int16_t>((static_cast<int>(i * 7919 % 401) - 200) * 60));
  WriteFile(folder / "w.wav", WavBytes(wav));
  ASSERT_EQ(sheet().LoadWave(folder / "w.wav"), 0);
  ASSERT_EQ(SheetState.frameCount, kFrames);
  for (int f = 0; f < kFrames; ++f) {
    if (f % 4 != 0) sheet().track.SetKey(f, f % 3);
  }
  SheetState.firstFrame = kFrames - sheet::kCells - 4;
  SheetState.cursorCell = 5;
  sheet().ReloadWindow();
  sheet().RefreshSheet();
  // Each step, whether a key is typed first (black until the cells are drawn again, so the
  // sheet is compared only once they have been) and whether the sheet is compared after it.
  struct Step {
    int key;
    int count;
    char typed;
    bool compared = true;
  };
  const Step steps[] = {
      {vk_Right, 4, 'e', false},        // a key in a middle cell, then to the last cell
      {vk_Right, 1, 'e'},               // a key at the last cell, then a scroll
      {vk_Right, 6, 0},                 // to the clip's end and against it
      {vk_Left, 9, 0},                  // to the first cell
      {vk_Left, 1, 'a'},                // a key at the first cell, then a scroll back
      {vk_Left, kFrames - 8, 0},        // to frame 0 and against it
      {vk_Right, sheet::kLastCell, 0},  // across the cells
      {vk_Right, 3, 'r'},
  };
  int stepsTaken = 0;
  for (const Step& step : steps) {
    for (int k = 0; k < step.count; ++k) {
      if (step.typed != 0 && k == 0) window->HandleKey(step.typed, 0);
      window->HandleKey(step.key, 0);
      ++stepsTaken;
      if (!step.compared) continue;
      WavCanvasPane fresh;
      fresh.phonemeTable = sheet().phonemeTable;
      ASSERT_EQ(fresh.LoadWave(folder / "w.wav"), 0);
      fresh.track = sheet().track;
      fresh.windowOrigin = sheet().windowOrigin;
      fresh.currentPhoneme = sheet().currentPhoneme;
      fresh.RefreshSheet();
      const PixelDiff diff = ComparePixels(sheet(), fresh);
      ASSERT_EQ(diff.count, 0) << "step " << stepsTaken << " at frame " << SheetState.firstFrame
                               << ", first at (" << diff.x << ", " << diff.y << ")";
    }
  }
  EXPECT_EQ(SheetState.firstFrame, 3);
}
