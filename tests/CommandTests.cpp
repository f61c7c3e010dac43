#include <gtest/gtest.h>

#include "commandIds.h"
#include "sheetLayout.h"
#include "windowFixture.h"

namespace {

constexpr std::uint32_t kMarker = 0x123456;

class CommandTest : public StartedWindowTest {
 protected:
  void Frames(int frames) {
    ASSERT_EQ(sheet().LoadWave(MakeWave("w.wav", frames / 25.0)), 0);
    ASSERT_EQ(SheetState.frameCount, frames);
    sheet().RefreshSheet();
  }
  // A pixel inside phoneme box 5 that only a redraw of the boxes paints over.
  void Mark() {
    sheet().SetPen(vPen({0x12, 0x34, 0x56}, 1));
    sheet().DrawPoint(sheet::CellLeft(5) + 10, 160);
  }
  bool Marked() { return sheet().PixelAt(sheet::CellLeft(5) + 10, 160) == kMarker; }
};

}  // namespace

TEST_F(CommandTest, PagingCommandsNeedTenFrames) {
  for (int frames : {0, 9}) {
    if (frames > 0) Frames(frames);
    for (ItemVal id : {cmdBack10, cmdForward10, cmdGotoEnd}) {
      Mark();
      Command(id);
      EXPECT_TRUE(Marked()) << "no redraw: " << id << " at " << frames;
      EXPECT_EQ(SheetState.firstFrame, 0);
    }
    Mark();
    Command(cmdGotoStart);
    EXPECT_FALSE(Marked()) << "Goto Start still redraws";
  }
}

TEST_F(CommandTest, PagingCommandsMoveTheWindowAndKeepTheCursorCell) {
  Frames(100);
  SheetState.cursorCell = 7;
  struct Case {
    ItemVal id;
    int from, to;
  };
  for (const Case& c :
       {Case{cmdForward10, 85, 91}, Case{cmdForward10, 20, 30}, Case{cmdBack10, 4, 0},
        Case{cmdBack10, 50, 40}, Case{cmdGotoEnd, 3, 91}, Case{cmdGotoStart, 60, 0}}) {
    SheetState.firstFrame = c.from;
    sheet().RefreshSheet();
    Command(c.id);
    EXPECT_EQ(SheetState.firstFrame, c.to) << c.id << " from " << c.from;
    EXPECT_EQ(SheetState.cursorCell, 7);
  }
}

TEST_F(CommandTest, KeysDoNothingWhileAPlayRuns) {
  Frames(100);
  window->playing = 1;
  for (vKey key : {vKey{'a'}, vk_Up, vk_Down, vk_Delete, vk_Left, vk_Right}) {
    window->HandleKey(key, 0);
    EXPECT_EQ(SheetState.cursorCell, 0);
    EXPECT_EQ(sheet().track.window[0], 3);
  }
  EXPECT_EQ(window->changed, 0);
}

TEST_F(CommandTest, ANonPhonemeCharacterChangesNothing) {
  window->HandleKey('z', 0);
  EXPECT_EQ(window->changed, 0);
  window->HandleKey('a', 0);
  EXPECT_EQ(window->changed, 1);
  EXPECT_EQ(sheet().currentPhoneme, 1);
  window->changed = 0;
  window->HandleKey('Z', 0);
  window->HandleKey(0x0D, 0);
  EXPECT_EQ(window->changed, 0);
  EXPECT_EQ(sheet().currentPhoneme, 1);
}

TEST_F(CommandTest, GotoSelectClampsLocationTwoToTheRecording) {
  Frames(100);
  seam.dialogScripts.push_back([](vModalDialog& d) {
    d.TypeText(idLoc2Field, "500");
    d.PressButton(M_OK);
  });
  Command(cmdGotoSelect);
  EXPECT_EQ(window->gotoDialog->loc2, 100);
  EXPECT_EQ(SheetState.firstFrame, 91);
  EXPECT_EQ(SheetState.cursorCell, 5);
  EXPECT_EQ(window->GetValue(cmdGotoLoc2), 1);
  EXPECT_EQ(window->GetValue(cmdGotoLoc1), 0);
  EXPECT_EQ(seam.Notices().size(), 0u);
}

TEST_F(CommandTest, GotoSelectCancelledDoesNothing) {
  Frames(100);
  SheetState.firstFrame = 30;
  Command(cmdGotoSelect);
  EXPECT_EQ(SheetState.firstFrame, 30);
  EXPECT_EQ(window->GetValue(cmdGotoLoc1), 0);
  EXPECT_EQ(window->GetValue(cmdGotoLoc2), 0);
}

TEST_F(CommandTest, LocationTogglesJumpAndSelectThemselves) {
  Frames(100);
  window->gotoDialog->loc1 = 20;
  window->gotoDialog->loc2 = 60;
  window->ClickControl(cmdGotoLoc2);
  EXPECT_EQ(SheetState.firstFrame, 55);
  EXPECT_EQ(SheetState.cursorCell, 5);
  EXPECT_EQ(window->GetValue(cmdGotoLoc2), 1);
  EXPECT_EQ(window->GetValue(cmdGotoLoc1), 0);
  window->ClickControl(cmdGotoLoc1);
  EXPECT_EQ(SheetState.firstFrame, 15);
  EXPECT_EQ(window->GetValue(cmdGotoLoc1), 1);
  EXPECT_EQ(window->GetValue(cmdGotoLoc2), 0);
  window->ClickControl(cmdGotoLoc1);
  EXPECT_EQ(window->GetValue(cmdGotoLoc1), 1) << "a second click leaves it pressed";
}

TEST_F(CommandTest, AboutShowsItsFourLines) {
  Command(cmdAbout);
  ASSERT_EQ(seam.shown.size(), 1u);
  EXPECT_EQ(seam.shown[0].title, "About");
  const std::string& text = seam.shown[0].text;
  EXPECT_EQ(text.rfind("Lip sync program for POV.\n\n        3/2011\n\n", 0), 0u);
  EXPECT_NE(text.find("\n\n      This is version 1.0"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST_F(CommandTest, HelpOpensTheStartUpFoldersHelpFileAtTopicTwo) {
  std::filesystem::create_directory(folder.path() / "elsewhere");
  std::filesystem::current_path(folder.path() / "elsewhere");
  Command(cmdHelpContents);
  ASSERT_EQ(seam.shown.size(), 1u);
  EXPECT_EQ(seam.shown[0].kind, "help");
  EXPECT_EQ(seam.shown[0].text, (std::filesystem::canonical(folder.path()) / "Pelko.hlp").string());
  EXPECT_EQ(seam.shown[0].number, 2);
}

TEST_F(CommandTest, ShippedHelpFileHasTopicTwo) {
  const std::string help = ReadFile(std::string(PELKO_SHARE_DIR) + "/Pelko.hlp");
  EXPECT_NE(help.find("name=\"topic2\""), std::string::npos);
  for (const char* topic : {"Keys", "Play modes", "Phonem.txt", "KeyFrames", "Delete"}) {
    EXPECT_NE(help.find(topic), std::string::npos) << topic;
  }
}

TEST_F(CommandTest, OtherIdsAreIgnored) {
  for (ItemVal id : std::vector<ItemVal>{cmdFileMenu, cmdHelpMenu, cmdSeparator, cmdSpacer,
                                         cmdStatusLabel, 9999}) {
    Command(id);
  }
  EXPECT_TRUE(seam.shown.empty());
  EXPECT_EQ(theApp.Windows().size(), 1u);
}
