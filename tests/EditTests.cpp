#include <gtest/gtest.h>

#include "commandIds.h"
#include "windowFixture.h"

namespace {

constexpr int kNone = 3;
using Keys = std::vector<std::pair<int, int>>;

class EditTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UsePhonemes(ThreePhonemes());
    Start();
    cwd = std::filesystem::canonical(folder.path()).string();
    NewProject(MakeWave("talk.wav", 4.0));  // 100 frames
    seam.Clear();
  }
  void Command(ItemVal id) { window->HandleCommand(id, 0, C_Button); }
  void NewProject(const std::string& wave) {
    seam.files.push_back(wave);
    seam.dialogScripts.push_back([](vModalDialog& d) {
      d.TypeText(idFpsField, "25");
      d.PressButton(idLoadWave);
      d.PressButton(idOk);
    });
    Command(cmdNew);
  }
  void At(int firstFrame, int cell) {
    SheetState.firstFrame = firstFrame;
    SheetState.cursorCell = cell;
    sheet().RefreshSheet();
  }
  // The whole track as the sheet shows it, unstored window edits included.
  Keys Shown() {
    Keys keys;
    for (const PhonemeKey& k : sheet().KeysInRange(0, SheetState.frameCount + 1))
      keys.emplace_back(k.frame, k.phoneme);
    return keys;
  }
  // The keys the track holds once the window is stored, as a save would.
  Keys Stored() {
    EXPECT_EQ(sheet().CommitWindow(SheetState.firstFrame), 0);
    Keys keys;
    for (int i = 0; i < sheet().track.KeyCount(); ++i)
      keys.emplace_back(sheet().track.KeyFrameAt(i), sheet().track.KeyPhonemeAt(i));
    return keys;
  }
  void SaveAs(const std::string& name) {
    seam.files.push_back(cwd + "/" + name);
    ASSERT_EQ(window->SaveProjectAs(), 0);
  }
  std::string cwd;
};

}  // namespace

TEST_F(EditTest, EveryEditKindUndoesAndRedoes) {
  struct Case {
    const char* name;
    std::function<void(WavCmdWindow&)> edit;
    Keys want;
  };
  const Case cases[] = {
      {"phoneme key on an empty frame",
       [](WavCmdWindow& w) {
         w.HandleKey(vk_Right, 0);
         w.HandleKey('r', 0);
       },
       {{12, 1}, {14, 2}, {15, 0}, {60, 0}}},
      {"phoneme key over a key",
       [](WavCmdWindow& w) { w.HandleKey('r', 0); },
       {{12, 1}, {14, 0}, {60, 0}}},
      {"Up", [](WavCmdWindow& w) { w.HandleKey(vk_Up, 0); }, {{12, 1}, {60, 0}}},
      {"Down", [](WavCmdWindow& w) { w.HandleKey(vk_Down, 0); }, {{12, 1}, {14, 1}, {60, 0}}},
      {"Delete", [](WavCmdWindow& w) { w.HandleKey(vk_Delete, 0); }, {{12, 1}, {60, 0}}},
      {"range across the window",
       [](WavCmdWindow& w) {
         EXPECT_EQ(w.sheetView->ReplaceKeysInRange(11, 70, {{13, 2}, {50, 1}}), 0);
       },
       {{13, 2}, {50, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewProject(cwd + "/talk.wav");
    // Key 60 is stored in the track; 12 and 14 are still only in the window.
    At(55, 5);
    window->HandleKey('r', 0);
    At(10, 2);
    window->HandleKey('a', 0);
    SheetState.cursorCell = 4;
    window->HandleKey('e', 0);
    const Keys before = Shown();
    ASSERT_EQ(before, (Keys{{12, 1}, {14, 2}, {60, 0}}));
    // The cursor frame 14 (cell 4) is where the single-cell edits act.
    c.edit(*window);
    EXPECT_EQ(Shown(), c.want);
    Command(cmdUndo);
    EXPECT_EQ(Shown(), before);
    Command(cmdRedo);
    EXPECT_EQ(Shown(), c.want);
    EXPECT_EQ(Stored(), c.want);
  }
}

TEST_F(EditTest, UndoMovesTheSheetToTheFrameItChanged) {
  At(40, 5);
  window->HandleKey('a', 0);  // frame 45
  Command(cmdGotoStart);
  Command(cmdUndo);
  EXPECT_EQ(SheetState.firstFrame, 40);
  EXPECT_EQ(SheetState.cursorCell, 5);
  EXPECT_EQ(sheet().currentPhoneme, kNone);
  EXPECT_EQ(Shown(), Keys{});
  Command(cmdGotoEnd);
  Command(cmdRedo);
  EXPECT_EQ(SheetState.firstFrame, 40) << "the frame comes to the centre cell";
  EXPECT_EQ(SheetState.cursorCell, 5);
  EXPECT_EQ(sheet().currentPhoneme, 1) << "the preview shows the restored phoneme";
  // A visible frame keeps the window; the cursor goes to it.
  At(43, 0);
  Command(cmdUndo);
  EXPECT_EQ(SheetState.firstFrame, 43);
  EXPECT_EQ(SheetState.cursorCell, 2);
}

TEST_F(EditTest, MenuAndShortcutsReachUndoAndRedo) {
  At(0, 3);
  window->HandleKey('a', 0);
  window->ChooseMenuItem(cmdUndo);
  EXPECT_EQ(Shown(), Keys{});
  window->ChooseMenuItem(cmdRedo);
  EXPECT_EQ(Shown(), (Keys{{3, 1}}));
  struct Case {
    vKey key;
    unsigned shift;
    Keys want;
  };
  const Case cases[] = {
      {'z', vKeyControl, {}},
      {'z', vKeyControl | vKeyShift, {{3, 1}}},
      {'z', vKeyControl, {}},
      {'y', vKeyControl, {{3, 1}}},
      {'Z', vKeyControl, {}},
      {'Z', vKeyControl | vKeyShift, {{3, 1}}},
      {'a', vKeyControl, {{3, 1}}},  // Control keys no phoneme
      {'e', vKeyControl | vKeyAlt, {{3, 1}}},
      {vk_Delete, vKeyControl, {}},  // other keys ignore Control as before
  };
  for (const Case& c : cases) {
    window->HandleKey(c.key, c.shift);
    EXPECT_EQ(Shown(), c.want) << static_cast<char>(c.key) << " " << c.shift;
  }
  window->HandleKey(vk_Left, vKeyControl);
  EXPECT_EQ(SheetState.cursorCell, 2);
  const std::vector<vMenuEntry> menus = window->MenuEntries();
  ASSERT_GE(menus.size(), 2u);
  EXPECT_EQ(menus[1].label, "&Edit");
}

TEST_F(EditTest, ChangedIsClearExactlyAtTheSavedState) {
  window->HandleKey('a', 0);
  Command(cmdUndo);
  EXPECT_EQ(window->changed, 1) << "a new project was never saved";
  SaveAs("take.txt");
  EXPECT_EQ(window->changed, 0);
  window->HandleKey('e', 0);
  EXPECT_EQ(window->changed, 1);
  Command(cmdUndo);
  EXPECT_EQ(window->changed, 0);
  Command(cmdRedo);
  EXPECT_EQ(window->changed, 1);
  ASSERT_EQ(window->SaveProject(), 0);
  Command(cmdUndo);
  EXPECT_EQ(window->changed, 1);
  Command(cmdRedo);
  EXPECT_EQ(window->changed, 0);
  // A new edit after an undo leaves the saved state out of reach.
  Command(cmdUndo);
  window->HandleKey(vk_Right, 0);
  window->HandleKey('r', 0);
  Command(cmdUndo);
  EXPECT_EQ(window->changed, 1);
}

TEST_F(EditTest, UndoToTheSavedStateWritesTheSameFile) {
  At(20, 1);
  window->HandleKey('a', 0);
  SaveAs("first.txt");
  const std::string first = ReadFile(cwd + "/first.txt");
  window->HandleKey('e', 0);
  window->HandleKey(vk_Right, 0);
  window->HandleKey(vk_Up, 0);
  Command(cmdForward10);
  window->HandleKey('r', 0);
  for (int i = 0; i < 3; ++i) Command(cmdUndo);
  EXPECT_EQ(window->changed, 0);
  SaveAs("again.txt");
  EXPECT_EQ(ReadFile(cwd + "/again.txt"), first);
}

TEST_F(EditTest, NewAndOpenStartAnEmptyHistory) {
  window->HandleKey('a', 0);
  SaveAs("take.txt");
  window->HandleKey('e', 0);
  NewProject(cwd + "/talk.wav");
  Command(cmdUndo);
  EXPECT_EQ(Shown(), Keys{});
  EXPECT_FALSE(sheet().history.CanUndo());
  window->HandleKey('e', 0);
  seam.answers.push_back(1);
  seam.files.push_back(cwd + "/take.txt");
  Command(cmdOpen);
  ASSERT_EQ(window->GetTitle(), "take.txt");
  Command(cmdUndo);
  EXPECT_EQ(Shown(), (Keys{{0, 1}}));
  EXPECT_EQ(window->changed, 0);
}

TEST_F(EditTest, TheHistoryKeepsTheLastThousandSteps) {
  for (int i = 0; i < 1001; ++i) window->HandleKey(i % 2 == 0 ? 'a' : 'e', 0);
  int undone = 0;
  for (int i = 0; i < 1001; ++i) {
    const std::uint64_t revision = sheet().history.Revision();
    Command(cmdUndo);
    if (sheet().history.Revision() != revision) ++undone;
  }
  EXPECT_EQ(undone, 1000);
  EXPECT_EQ(Shown(), (Keys{{0, 1}})) << "the first edit can no longer be undone";
}

TEST_F(EditTest, UndoWaitsForARunningPlay) {
  window->HandleKey('a', 0);
  window->playing = 1;
  Command(cmdUndo);
  EXPECT_EQ(Shown(), (Keys{{0, 1}}));
  window->playing = 0;
  Command(cmdUndo);
  EXPECT_EQ(Shown(), Keys{});
}

TEST_F(EditTest, AnUndoThatCannotStoreReportsAndStays) {
  At(40, 5);
  window->HandleKey('a', 0);
  Command(cmdGotoStart);  // frame 45 is now a key of the track
  sheet().track.SetKeyLimit(0);
  Command(cmdUndo);  // removing needs no room
  EXPECT_EQ(Shown(), Keys{});
  Command(cmdGotoStart);
  seam.Clear();
  Command(cmdRedo);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Memory Error"});
  EXPECT_EQ(Shown(), Keys{});
  sheet().track.SetKeyLimit(-1);
  Command(cmdRedo);
  EXPECT_EQ(Shown(), (Keys{{45, 1}}));
}
