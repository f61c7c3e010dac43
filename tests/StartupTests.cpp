#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "WavCmdTables.h"
#include "commandIds.h"
#include "vQt.h"
#include "windowFixture.h"

using StartupTest = WindowTest;

TEST_F(StartupTest, FreshStartShowsTheInitialWindow) {
  UseShippedPhonemes();
  WavCmdWindow& w = Start();
  EXPECT_TRUE(w.IsShown());
  EXPECT_EQ(w.GetTitle(), "No Project");
  EXPECT_EQ(theApp.name(), "Pelko");
  EXPECT_EQ(w.GetString(cmdStatusLabel),
            "Wave: -----------   Frames: 00000   FPS: 25       Loc1-Loc2 000/0.0     ");
  EXPECT_EQ(std::string(kInitialStatus).size(), 72u);
  for (ItemVal id : {101, 102, 104, 105, 106, 112, 113}) EXPECT_EQ(w.GetValue(id), 0) << id;
  EXPECT_EQ(w.GetValue(cmdStopAll), 1);
  EXPECT_EQ(SheetState.phonemeCount, 10);
  EXPECT_EQ(SheetState.fps, 25.0f);
  EXPECT_EQ(SheetState.firstFrame, 0);
  EXPECT_EQ(SheetState.frameCount, 0);
  EXPECT_EQ(SheetState.cursorCell, 0);
  EXPECT_EQ(w.projectPath, "");
  EXPECT_EQ(w.changed, 0);
  EXPECT_EQ(w.playing, 0);
  EXPECT_EQ(w.projectLoaded, 0);
  EXPECT_EQ(w.InitialWidth(), 695);
  EXPECT_EQ(w.InitialHeight(), 210);
  EXPECT_GE(w.sheetView->GetWidth(), 695);
  EXPECT_GE(w.sheetView->GetHeight(), 182);
}

TEST_F(StartupTest, MenusHoldTheirItemsInOrder) {
  UseShippedPhonemes();
  const std::vector<vMenuEntry> menus = Start().MenuEntries();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0].label, "&File");
  EXPECT_EQ(menus[0].id, 32000);
  EXPECT_EQ(menus[1].label, "&Edit");
  EXPECT_EQ(menus[1].id, 32001);
  EXPECT_EQ(menus[3].label, "&Help ");
  EXPECT_EQ(menus[3].id, 117);
  const std::vector<std::pair<std::string, ItemVal>> file = {{"&New", 32100},
                                                             {"&Open...", 32101},
                                                             {"&Save", 32103},
                                                             {"Save &as...", 32104},
                                                             {"Export &Moho Switch...", 32110},
                                                             {"&Import Moho Switch...", 32111},
                                                             {"-", 32090},
                                                             {"E&xit", 32108}};
  ASSERT_EQ(menus[0].items.size(), file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    EXPECT_EQ(menus[0].items[i].label, file[i].first);
    EXPECT_EQ(menus[0].items[i].id, file[i].second);
  }
  const std::vector<std::pair<std::string, ItemVal>> edit = {{"&Undo\tCtrl+Z", 32300},
                                                             {"&Redo\tCtrl+Shift+Z", 32301},
                                                             {"-", 32090},
                                                             {"&Auto Key from Dialogue...", 32302}};
  ASSERT_EQ(menus[1].items.size(), edit.size());
  for (std::size_t i = 0; i < edit.size(); ++i) {
    EXPECT_EQ(menus[1].items[i].label, edit[i].first);
    EXPECT_EQ(menus[1].items[i].id, edit[i].second);
  }
  ASSERT_EQ(menus[3].items.size(), 2u);
  EXPECT_EQ(menus[3].items[0].label, " Contents");
  EXPECT_EQ(menus[3].items[0].id, 118);
  EXPECT_EQ(menus[3].items[1].label, "  About ");
  EXPECT_EQ(menus[3].items[1].id, 119);
  // The View menu, between Edit and Help.
  EXPECT_EQ(menus[2].label, "&View");
  EXPECT_EQ(menus[2].id, 32002);
  const std::vector<std::pair<std::string, ItemVal>> view = {{"Sound While &Stepping", 32200},
                                                             {"-", 32090},
                                                             {"Zoom &1x", 32210},
                                                             {"Zoom &2x", 32211},
                                                             {"Zoom &3x", 32212},
                                                             {"Zoom &In\tCtrl++", 32213},
                                                             {"Zoom &Out\tCtrl+-", 32214}};
  ASSERT_EQ(menus[2].items.size(), view.size());
  for (std::size_t i = 0; i < view.size(); ++i) {
    EXPECT_EQ(menus[2].items[i].label, view[i].first);
    EXPECT_EQ(menus[2].items[i].id, view[i].second);
  }
}

TEST_F(StartupTest, CommandBarHoldsItsControlsFaceAndTip) {
  UseShippedPhonemes();
  WavCmdWindow& w = Start();
  const std::string blanks20(20, ' ');
  struct Row {
    ItemVal id;
    std::string face;
    std::string tip;
  };
  const std::vector<Row> rows = {
      {114, " ", ""},
      {101, ">| ", "Play from Begining to location"},
      {102, "P", "Play from Begining to End"},
      {103, "X", "Stop All"},
      {104, "S", "Play the screen"},
      {105, ">-<", "Play from Loc1 to Loc2"},
      {106, "|->", "Play from location to End"},
      {115, blanks20, ""},
      {112, "1", "Goto location 1"},
      {113, "2", "Goto location 2"},
      {116, blanks20, ""},
      {110, "S<", "Goto Start"},
      {107, "<<", "Backward 10 frames"},
      {114, " ", ""},
      {109, "X", "Goto Select frame"},
      {114, " ", ""},
      {108, ">>", "Foward 10 frames"},
      {111, ">E", "Goto End"},
  };
  std::vector<ItemVal> ids = w.ControlIds();
  ASSERT_EQ(ids.size(), rows.size() + 1);  // and the status label
  EXPECT_EQ(ids.back(), cmdStatusLabel);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(ids[i], rows[i].id) << i;
    EXPECT_EQ(kCommandBar[i].cmdId, rows[i].id) << i;
    EXPECT_EQ(kCommandBar[i].title, rows[i].face) << i;
    EXPECT_EQ(kCommandBar[i].tip != nullptr ? kCommandBar[i].tip : "", rows[i].tip) << i;
    if (rows[i].id != 114) {
      EXPECT_EQ(w.GetString(rows[i].id), rows[i].face) << i;
      EXPECT_EQ(w.GetTip(rows[i].id), rows[i].tip) << i;
    }
  }
}

TEST_F(StartupTest, ToggleClickFlipsItselfThenSendsItsNewState) {
  UseShippedPhonemes();
  WavCmdWindow& w = Start();
  w.ClickControl(cmdGotoLoc2);
  EXPECT_EQ(w.GetValue(cmdGotoLoc2), 1);
  EXPECT_EQ(w.GetValue(cmdGotoLoc1), 0);
  // A second click flips it off, and the command presses it again.
  w.ClickControl(cmdGotoLoc2);
  EXPECT_EQ(w.GetValue(cmdGotoLoc2), 1);
}

TEST_F(StartupTest, MissingOrBadPhonemeFileGivesTheNoticeAndAUsableWindow) {
  for (const std::string& text :
       {std::string(), std::string("2\nr rest Rest <0,0>,<0,0>,<0,0>,<0,0>,<0,0>\n")}) {
    if (!text.empty()) UsePhonemes(text);
    seam.Clear();
    bool shownUnderTheNotice = false;
    seam.duringNotice = [&] {
      shownUnderTheNotice = theApp.commandWindow != nullptr && theApp.commandWindow->IsShown();
    };
    WavCmdWindow& w = Start();
    EXPECT_TRUE(shownUnderTheNotice) << "the notice shows over the window";
    seam.duringNotice = nullptr;
    EXPECT_EQ(seam.Notices(), std::vector<std::string>{"Phonem.txt Not found!! or Has Errors!!!"});
    EXPECT_TRUE(w.IsShown());
    EXPECT_EQ(SheetState.phonemeCount, 0);
    EXPECT_TRUE(w.sheetView->phonemeTable.empty());
    EXPECT_EQ(w.sheetView->currentPhoneme, 0);
    // No settings file was read or written at start-up.
    EXPECT_FALSE(std::filesystem::exists(folder / "Pelko.ini"));
    w.HandleKey('r', 0);
    w.HandleKey(vk_Up, 0);
    w.HandleKey(vk_Right, 0);
    theApp.DestroyAllWindows();
  }
}

TEST_F(StartupTest, ClosingTheWindowEndsIt) {
  UseShippedPhonemes();
  WavCmdWindow& w = Start();
  w.RequestClose();
  EXPECT_TRUE(theApp.Windows().empty());
  theApp.DestroyClosedWindows();
}

TEST_F(StartupTest, ARightClickOnTheBarsOffersNoMenu) {
  UseShippedPhonemes();
  WavCmdWindow& w = Start();
  QMainWindow* main = w.impl().window;
  EXPECT_EQ(main->createPopupMenu(), nullptr);
  QToolBar* bar = main->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  for (QWidget* target : {static_cast<QWidget*>(main->menuBar()), static_cast<QWidget*>(bar)}) {
    bool popped = false;
    // A menu would run its own loop: note it and close it.
    QTimer::singleShot(50, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        popped = true;
        popup->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QTest::qWait(80);
    EXPECT_FALSE(popped) << target->metaObject()->className();
    EXPECT_TRUE(bar->isVisible());
  }
}
