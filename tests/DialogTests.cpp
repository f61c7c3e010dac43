#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "commandIds.h"
#include "vModalSeam.h"
#include "vQt.h"
#include "windowFixture.h"

namespace {

class DialogTest : public StartedWindowTest {
 protected:
  NfilDialog& newDialog() { return *window->newProjectDialog; }
  GoModalDialog& gotoDialog() { return *window->gotoDialog; }
};

// Records every control event of a two-field dialog.
class RecordingDialog : public vModalDialog {
 public:
  RecordingDialog() : vModalDialog(nullptr, "Two fields") {
    static const CommandObject table[] = {
        {C_TextIn, 1, 0, "first", CA_TextInNotify, isSens, 0, 0, 5, nullptr},
        {C_Label, 2, 0, "label", CA_None, isSens, 0, 1, 0, nullptr},
        {C_TextIn, 3, 0, "second", CA_TextInNotify, isSens, 0, 2, 5, nullptr},
        {C_Button, M_OK, 0, " OK ", CA_DefaultButton, isSens, 0, 3, 0, nullptr},
        {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
    };
    AddDialogCmds(table);
  }
  void HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) override {
    events.push_back(std::to_string(id) + ":" + GetString(id));
    vModalDialog::HandleDialogCommand(id, value, type);
  }
  void OnDisplayed() override { events.push_back("displayed"); }
  std::vector<std::string> events;
};

}  // namespace

TEST_F(DialogTest, EachShowingResetsTheFieldsAndReportsThemInReverseOrder) {
  RecordingDialog dialog;
  seam.dialogScripts.push_back([](vModalDialog& d) {
    d.TypeText(3, "typed");
    d.SetString(2, "changed");
    d.PressButton(M_OK);
  });
  EXPECT_EQ(dialog.ShowModalDialog(""), M_OK);
  EXPECT_EQ(dialog.events, (std::vector<std::string>{"3:second", "1:first", "displayed", "3:typed",
                                                     "32152: OK "}));
  dialog.events.clear();
  EXPECT_EQ(dialog.ShowModalDialog(""), M_Cancel) << "no script: cancelled";
  EXPECT_EQ(dialog.GetString(3), "second");
  EXPECT_EQ(dialog.GetString(2), "label");
  EXPECT_EQ(dialog.GetTextIn(3, 4), "sec");
}

TEST_F(DialogTest, NewProjectTakesTheChosenWaveAndTheFrameRate) {
  const std::string wave = MakeWave("a.wav", 1.0);
  seam.files.push_back(wave);
  seam.dialogScripts.push_back([](vModalDialog& d) {
    d.PressButton(idLoadWave);
    d.PressButton(idOk);
  });
  EXPECT_EQ(newDialog().ShowModalDialog(""), idOk);
  EXPECT_EQ(newDialog().wavePath, wave);
  EXPECT_EQ(newDialog().fpsText, "25");
  EXPECT_EQ(newDialog().GetString(idWaveLabel), wave);
  ASSERT_EQ(seam.shown.size(), 2u);
  EXPECT_EQ(seam.shown[1].kind, "open");
  EXPECT_EQ(seam.shown[1].title, "Open PelkoXsheet File");
  EXPECT_EQ(
      seam.shown[1].patterns,
      (std::vector<std::string>{
          "*.wav", "*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64",
          "*"}));
  EXPECT_EQ(seam.shown[1].number, 0);

  // A second showing has the label's table text again but keeps the wave; a cancelled chooser
  // shows the previous choice.
  seam.dialogScripts.push_back([](vModalDialog& d) {
    EXPECT_EQ(d.GetString(idWaveLabel), "               No wave Selected             ");
    d.TypeText(idFpsField, "23.976");
    d.PressButton(idLoadWave);
    EXPECT_EQ(d.GetString(idWaveLabel), static_cast<NfilDialog&>(d).wavePath);
    d.PressButton(idOk);
  });
  EXPECT_EQ(newDialog().ShowModalDialog(""), idOk);
  EXPECT_EQ(newDialog().wavePath, wave);
  EXPECT_EQ(newDialog().fpsText, "23.97");
  EXPECT_EQ(seam.shown.back().text, wave) << "the chooser starts at the last wave";
}

TEST_F(DialogTest, GotoFrameFirstShowingHasBothLocationsAtZero) {
  seam.dialogScripts.push_back([](vModalDialog& d) {
    EXPECT_EQ(d.GetString(idLoc1Field), "0");
    EXPECT_EQ(d.GetString(idLoc2Field), "0");
    EXPECT_EQ(static_cast<GoModalDialog&>(d).selectedLoc, 1);
    d.PressButton(M_OK);
  });
  EXPECT_EQ(gotoDialog().ShowModalDialog(""), M_OK);
  EXPECT_EQ(gotoDialog().loc1, 0);
  EXPECT_EQ(gotoDialog().loc2, 0);
  EXPECT_TRUE(gotoDialog().HasPosition());
  EXPECT_EQ(gotoDialog().PositionX(), 400);
  EXPECT_EQ(gotoDialog().PositionY(), 0);
}

TEST_F(DialogTest, GotoFrameFieldsAndButtons) {
  struct Case {
    ItemVal field;
    const char* text;
    ItemVal button;
    int loc1, loc2, selected;
  };
  // Every case starts from stored locations 10 and 50.
  const Case cases[] = {
      {idLoc1Field, "120", M_OK, 50, 120, 1},
      {idLoc1Field, "010", M_OK, 8, 50, 0},
      {idLoc1Field, "0x10", M_OK, 16, 50, 0},
      {idLoc1Field, "  30 frames", M_OK, 30, 50, 0},
      {idLoc1Field, "abc", M_OK, 10, 50, 0},
      {idLoc2Field, "-5", M_OK, 0, 10, 0},
      {idLoc2Field, "-5", M_Cancel, 10, 50, 1},
      {idLoc2Field, "1234567890123", M_OK, 10, 123456789, 1},
  };
  for (const Case& c : cases) {
    gotoDialog().storedLoc1 = 10;
    gotoDialog().storedLoc2 = 50;
    seam.dialogScripts.push_back([&c](vModalDialog& d) {
      d.TypeText(c.field, c.text);
      d.PressButton(c.button);
    });
    EXPECT_EQ(gotoDialog().ShowModalDialog(""), c.button) << c.text;
    EXPECT_EQ(gotoDialog().loc1, c.loc1) << c.text;
    EXPECT_EQ(gotoDialog().loc2, c.loc2) << c.text;
    EXPECT_EQ(gotoDialog().selectedLoc, c.selected) << c.text;
  }
}

TEST_F(DialogTest, LocationsAreKeptBetweenUses) {
  seam.dialogScripts.push_back([](vModalDialog& d) {
    d.TypeText(idLoc1Field, "7");
    d.TypeText(idLoc2Field, "70");
    d.PressButton(M_OK);
  });
  gotoDialog().ShowModalDialog("");
  seam.dialogScripts.push_back([](vModalDialog& d) {
    EXPECT_EQ(d.GetString(idLoc1Field), "7");
    EXPECT_EQ(d.GetString(idLoc2Field), "70");
    d.PressButton(M_Cancel);
  });
  gotoDialog().ShowModalDialog("");
  EXPECT_EQ(gotoDialog().loc1, 7);
  EXPECT_EQ(gotoDialog().loc2, 70);
}

namespace {

// Shows the program's real Qt dialogs: `act` runs on the modal widget once it is up.
class RealDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    vInstallSeam(nullptr);
  }
  void TearDown() override {
    vInstallSeam(&seam);
    DialogTest::TearDown();
  }
  void WhenShown(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      act(modal);
    });
    poll->start(5);
  }
};

QPushButton* ButtonOf(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

}  // namespace

TEST_F(RealDialogTest, EscapeAndTheCloseBoxCancelAndEnterPressesTheDefault) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    ItemVal expected;
  };
  const std::vector<Case> cases = {
      {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, M_Cancel},
      {"close box", [](QWidget* d) { d->close(); }, M_Cancel},
      {"Enter in a field",
       [](QWidget* d) { QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return); }, M_OK},
      {"Enter", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Enter); }, M_OK},
  };
  for (const Case& c : cases) {
    WhenShown(c.act);
    EXPECT_EQ(gotoDialog().ShowModalDialog(""), c.expected) << c.name;
  }
}

TEST_F(RealDialogTest, QuestionsMapYesNoAndCancel) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    int expected;
  };
  const std::vector<Case> cases = {
      {"Yes", [](QWidget* d) { ButtonOf(d, " Yes ")->click(); }, 1},
      {"No", [](QWidget* d) { ButtonOf(d, " No ")->click(); }, 0},
      {"Cancel", [](QWidget* d) { ButtonOf(d, " Cancel ")->click(); }, -1},
      {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, -1},
      {"close box", [](QWidget* d) { d->close(); }, -1},
      {"Enter", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
  };
  for (const Case& c : cases) {
    WhenShown(c.act);
    EXPECT_EQ(window->Ask("Something?"), c.expected) << c.name;
  }
}

TEST_F(RealDialogTest, GotoFrameOpensBelowTheMenuAndNewProjectPutsLoadWaveBelowTheBlank) {
  QPoint at;
  QPoint expected;
  WhenShown([&](QWidget* d) {
    at = d->pos();
    const QMainWindow* main = window->impl().window;
    expected = main->mapToGlobal(QPoint(400, main->menuWidget()->geometry().bottom() + 1));
    QTest::keyClick(d, Qt::Key_Escape);
  });
  gotoDialog().ShowModalDialog("");
  EXPECT_EQ(at, expected);
  EXPECT_GT(window->impl().window->findChild<QToolBar*>()->height(), 10)
      << "the command bar lies between the menu and the sheet";

  int fpsRow = -1;
  int loadRow = -1;
  int loadColumn = -1;
  WhenShown([&](QWidget* d) {
    auto* grid = d->findChild<QGridLayout*>();
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(d->findChild<QLineEdit*>()), &fpsRow, &columnSpan, &rowSpan,
                          &columnSpan);
    grid->getItemPosition(grid->indexOf(ButtonOf(d, " Load Wave ")), &loadRow, &loadColumn,
                          &rowSpan, &columnSpan);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  newDialog().ShowModalDialog("");
  EXPECT_EQ(fpsRow, 0);
  EXPECT_EQ(loadRow, 2) << "below the blank that is below the label";
  EXPECT_EQ(loadColumn, 1);
}
