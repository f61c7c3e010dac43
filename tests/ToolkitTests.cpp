#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "scriptedSeam.h"
#include "testFiles.h"
#include "vApp.h"
#include "vCmdWindow.h"
#include "vDialogs.h"
#include "vJob.h"
#include "vModalDialog.h"
#include "vQt.h"
#include "vTimer.h"

namespace {

class KeyWindow : public vCmdWindow {
 public:
  KeyWindow() : vCmdWindow("Keys", 200, 100) {}
  void HandleKey(vKey key, unsigned) override { keys.push_back(key); }
  std::vector<vKey> keys;
};

}  // namespace

TEST(Toolkit, KeysArriveWithTheProgramsCodes) {
  KeyWindow w;
  const std::vector<std::pair<int, QString>> presses = {
      {Qt::Key_Left, ""},   {Qt::Key_Up, ""}, {Qt::Key_Right, ""}, {Qt::Key_Down, ""},
      {Qt::Key_Delete, ""}, {Qt::Key_A, "a"}, {Qt::Key_A, "A"},    {Qt::Key_1, "1"},
      {Qt::Key_Shift, ""},  {Qt::Key_F1, ""}};
  for (const auto& [key, text] : presses) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w.impl().window, &event);
  }
  EXPECT_EQ(w.keys, (std::vector<vKey>{0xFF51, 0xFF52, 0xFF53, 0xFF54, 127, 'a', 'A', '1'}));
}

TEST(Toolkit, ControlLettersArriveAsTheLetterWithTheirModifiers) {
  struct ModifierWindow : vCmdWindow {
    ModifierWindow() : vCmdWindow("Keys", 200, 100) {}
    void HandleKey(vKey key, unsigned shift) override { keys.emplace_back(key, shift); }
    std::vector<std::pair<vKey, unsigned>> keys;
  } w;
  struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  const Press presses[] = {
      {Qt::Key_Z, Qt::ControlModifier, QString(QChar(26))},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(26))},
      {Qt::Key_Y, Qt::ControlModifier, QString()},
      {Qt::Key_A, Qt::AltModifier, "a"},
  };
  for (const Press& p : presses) {
    QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers, p.text);
    QApplication::sendEvent(w.impl().window, &event);
  }
  EXPECT_EQ(
      w.keys,
      (std::vector<std::pair<vKey, unsigned>>{
          {'z', vKeyControl}, {'z', vKeyControl | vKeyShift}, {'y', vKeyControl}, {'a', vKeyAlt}}));
}

TEST(Toolkit, ChoosingAFileLeavesItsFolderAsTheWorkingDirectory) {
  const std::filesystem::path home = std::filesystem::current_path();
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  ScriptedSeam seam;
  seam.files.push_back(dir / "sub/take.txt");
  seam.files.push_back(std::nullopt);
  std::string path = "start.txt";
  EXPECT_EQ(vFileSelect(nullptr).FileSelect("t", path, {"*"}, 0), 1);
  EXPECT_EQ(path, dir / "sub/take.txt");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path() / "sub"));
  EXPECT_EQ(vFileSelect(nullptr).FileSelectSave("t", path, {"*"}, 0), 0);
  EXPECT_EQ(path, dir / "sub/take.txt") << "a cancel leaves the path";
  // A relative choice still names its file once the working directory has moved.
  std::filesystem::current_path(dir.path());
  seam.files.push_back("sub/other.txt");
  EXPECT_EQ(vFileSelect(nullptr).FileSelect("t", path, {"*"}, 0), 1);
  EXPECT_EQ(path, (std::filesystem::canonical(dir.path()) / "sub/other.txt").string());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path() / "sub"));
  std::filesystem::current_path(home);
}

TEST(Toolkit, QuestionsAnswerOneZeroOrMinusOne) {
  ScriptedSeam seam;
  seam.answers = {1, 0, -1, 7};
  vYNReplyDialog box(nullptr);
  EXPECT_EQ(box.AskYN("q"), 1);
  EXPECT_EQ(box.AskYN("q"), 0);
  EXPECT_EQ(box.AskYN("q"), -1);
  EXPECT_EQ(box.AskYN("q"), -1);
  EXPECT_EQ(seam.shown[0].title, "Yes or No");
}

TEST(Toolkit, TimerTicksOnTheGuiThread) {
  struct Ticker : vTimer {
    int ticks = 0;
    void TimerTick() override { ++ticks; }
  } timer;
  ASSERT_EQ(timer.TimerSet(1), 0);
  EXPECT_TRUE(timer.IsRunning());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (timer.ticks < 3 && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_GE(timer.ticks, 3);
  timer.TimerStop();
  const int after = timer.ticks;
  QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(timer.ticks, after);
  EXPECT_FALSE(timer.IsRunning());
}

TEST(Toolkit, JobRunsOffTheGuiThreadAndReturnsItsResult) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id workThread;
  const int result = vRunJob(nullptr, "Job", "Working", [&](vJobControl& control) {
    workThread = std::this_thread::get_id();
    control.Report(0.5);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_NE(workThread, gui);
}

TEST(Toolkit, CancelInTheProgressBoxStopsTheJob) {
  bool boxShown = false;
  // The event loop keeps turning while the work runs: this timer finds the box and cancels.
  QTimer::singleShot(900, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QProgressDialog*>(widget); box && box->isVisible()) {
        boxShown = box->windowTitle() == QStringLiteral("Long job");
        for (QPushButton* button : box->findChildren<QPushButton*>())
          if (button->text() == QStringLiteral("Cancel")) button->click();
      }
    }
  });
  bool sawCancel = false;
  const auto start = std::chrono::steady_clock::now();
  const int result = vRunJob(nullptr, "Long job", "Working", [&](vJobControl& control) {
    // Bounded, so a broken cancel fails the test instead of hanging it.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      if (control.Cancelled()) {
        sawCancel = true;
        return 1;
      }
      control.Report(0.25);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 2;
  });
  EXPECT_EQ(result, vJobCancelled);
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(boxShown);
}

TEST(Toolkit, ScriptedJobsRunInPlaceAndCancelOnCue) {
  ScriptedSeam seam;
  seam.cancelJobAfterReports = 2;
  int steps = 0;
  const int result = vRunJob(nullptr, "Job", "Working", [&](vJobControl& control) {
    for (; steps < 10 && !control.Cancelled(); ++steps) control.Report(steps / 10.0);
    return 5;
  });
  EXPECT_EQ(result, vJobCancelled);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(seam.Kinds(), std::vector<std::string>{"job"});
  seam.cancelJobAfterReports = -1;
  EXPECT_EQ(vRunJob(nullptr, "Job", "Working", [](vJobControl&) { return 5; }), 5);
}

TEST(Toolkit, TextBoxesAndDropDownListsReportWhatTheUserDid) {
  const CommandObject table[] = {
      {C_TextBox, 1, 4, "", CA_None, isSens, 0, 0, 40, nullptr},
      {C_ComboBox, 2, 0, "", CA_None, isSens, 0, 1, 0, nullptr},
      {C_Button, M_OK, 0, "OK", CA_DefaultButton, isSens, 0, 2, 0, nullptr},
      {C_EndOfList, 0, 0, nullptr, CA_None, isSens, 0, 0, 0, nullptr},
  };
  struct Dialog : vModalDialog {
    Dialog() : vModalDialog(nullptr, "Controls") {}
    void HandleDialogCommand(ItemVal id, ItemVal value, CmdType type) override {
      events.emplace_back(id, value);
      vModalDialog::HandleDialogCommand(id, value, type);
    }
    std::vector<std::pair<ItemVal, ItemVal>> events;
  } dialog;
  dialog.AddDialogCmds(table);
  dialog.SetChoices(2, {"one", "two", "three"});
  dialog.SetChoice(2, 1);
  int shownItems = 0;
  int shownChoice = -1;
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QDialog*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      if (auto* text = box->findChild<QPlainTextEdit*>()) text->setPlainText("two\nlines");
      if (auto* list = box->findChild<QComboBox*>()) {
        shownItems = list->count();
        shownChoice = list->currentIndex();
        list->setCurrentIndex(2);
      }
      for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("OK")) button->click();
    }
  });
  EXPECT_EQ(dialog.ShowModalDialog(""), M_OK);
  EXPECT_EQ(shownItems, 3);
  EXPECT_EQ(shownChoice, 1);
  EXPECT_EQ(dialog.GetString(1), "two\nlines");
  EXPECT_EQ(dialog.GetChoice(2), 2);
  EXPECT_EQ(dialog.GetChoices(2), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_NE(std::find(dialog.events.begin(), dialog.events.end(), std::make_pair(2, 2)),
            dialog.events.end());
  // A shorter list keeps the choice within it.
  dialog.SetChoices(2, {"only"});
  EXPECT_EQ(dialog.GetChoice(2), 0);
  dialog.ChooseItem(2, 5);
  EXPECT_EQ(dialog.GetChoice(2), 0);
}
