#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "commandIds.h"
#include "sheetLayout.h"
#include "vQt.h"
#include "windowFixture.h"

namespace {

// The window with the shipped phonemes and the sample opened, so the sheet shows a waveform,
// labels, keys and the mouth.
class ZoomTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseShippedPhonemes();
    std::filesystem::copy(std::filesystem::path(PELKO_SHARE_DIR) / "sample", folder / "sample");
    Start();
    seam.files.push_back("sample/hello.txt");
    Command(cmdOpen);
    ASSERT_EQ(window->GetTitle(), "hello.txt");
    seam.Clear();
  }
  QWidget& Canvas() { return *window->impl().window->centralWidget(); }
  QImage Shown() { return Canvas().grab().toImage(); }
  void Click(QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, Canvas().mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Canvas(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Canvas().mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&Canvas(), &release);
  }
};

}  // namespace

TEST_F(ZoomTest, EverySheetPixelIsAWholeBlockOfItsOwnColour) {
  for (const int zoom : {1, 2, 3}) {
    Command(cmdZoom1 + zoom - 1);
    ASSERT_EQ(sheet().GetZoom(), zoom);
    const QImage shown = Shown();
    ASSERT_GE(shown.width(), 695 * zoom);
    ASSERT_GE(shown.height(), 210 * zoom);
    int wrong = 0;
    for (int y = 0; y < 210; ++y) {
      for (int x = 0; x < 695; ++x) {
        const std::uint32_t colour = sheet().PixelAt(x, y);
        for (int dy = 0; dy < zoom; ++dy) {
          for (int dx = 0; dx < zoom; ++dx) {
            if ((shown.pixel(x * zoom + dx, y * zoom + dy) & 0xFFFFFFu) != colour) ++wrong;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "at " << zoom << "x";
  }
}

TEST_F(ZoomTest, TheWindowsOwnPixelsAreTheSheetsAfterEveryChange) {
  // What the window sends to the screen (its backing store, which the offscreen screen grabs),
  // not a fresh rendering of the widget.
  QWidget& top = *window->impl().window;
  const QPoint corner = Canvas().mapTo(&top, QPoint(0, 0));
  const auto wrongPixels = [&](int zoom) {
    // The drawing asks for its repaint in one turn of the event loop, the repaint comes in the
    // next.
    for (int turn = 0; turn < 2; ++turn) QCoreApplication::processEvents();
    const QImage shown = top.screen()->grabWindow(top.winId()).toImage();
    int wrong = 0;
    for (int y = 0; y < 210; ++y) {
      for (int x = 0; x < 695; ++x) {
        const QPoint at = corner + QPoint(x * zoom + zoom - 1, y * zoom + zoom - 1);
        wrong += (shown.pixel(at) & 0xFFFFFFu) != sheet().PixelAt(x, y);
      }
    }
    return wrong;
  };
  for (const int zoom : {1, 2, 1}) {
    Command(cmdZoom1 + zoom - 1);
    EXPECT_EQ(wrongPixels(zoom), 0) << "at " << zoom << "x";
    // Small changes after the whole sheet: the cursor moves, the preview shows a key.
    window->HandleKey(vk_Right, 0);
    EXPECT_EQ(wrongPixels(zoom), 0) << "after a step at " << zoom << "x";
    sheet().SetPen(vPen({255, 0, 0}, 1));
    sheet().DrawLine(3, 3, 140, 100);
    EXPECT_EQ(wrongPixels(zoom), 0) << "after a line at " << zoom << "x";
  }
}

TEST_F(ZoomTest, TheWindowResizesToFitTheSheet) {
  const QSize atOne = Canvas().size();
  EXPECT_EQ(atOne, QSize(695, 210));
  Command(cmdZoom2);
  EXPECT_EQ(Canvas().size(), QSize(1390, 420));
  Command(cmdZoom3);
  EXPECT_EQ(Canvas().size(), QSize(2085, 630));
  Command(cmdZoom1);
  EXPECT_EQ(Canvas().size(), atOne);
  // The drawing stays at the sheet's own size.
  EXPECT_EQ(sheet().GetWidth(), 695);
  EXPECT_EQ(sheet().GetHeight(), 210);
}

TEST_F(ZoomTest, AClickAtTwoTimesLandsOnTheCellOfOneTime) {
  // Sheet columns either side of cell borders; 151 is left of the cells and selects nothing.
  for (const int x : {151, 152, 204, 205, 420, 690}) {
    for (const int zoom : {1, 2}) {
      Command(cmdZoom1 + zoom - 1);
      for (const int offset : {0, zoom - 1}) {
        sheet().MoveCursorTo(sheet::CursorX(1));
        const int expected = x < 152 ? 1 : (x - 151) / 54;
        Click(QPointF(x * zoom + offset, 60 * zoom + offset));
        EXPECT_EQ(SheetState.cursorCell, expected) << "column " << x << " at " << zoom << "x";
      }
    }
  }
}

TEST_F(ZoomTest, InAndOutStepWithinOneToThree) {
  const std::pair<ItemVal, int> steps[] = {{cmdZoomIn, 2},  {cmdZoomIn, 3},  {cmdZoomIn, 3},
                                           {cmdZoomOut, 2}, {cmdZoomOut, 1}, {cmdZoomOut, 1}};
  for (auto [command, zoom] : steps) {
    Command(command);
    EXPECT_EQ(sheet().GetZoom(), zoom);
  }
}

TEST_F(ZoomTest, ViewMenuItemsCarryTheirShortcuts) {
  auto& actions = window->impl().actions;
  EXPECT_EQ(actions[cmdZoomIn]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  EXPECT_EQ(actions[cmdZoomOut]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
  EXPECT_EQ(actions[cmdZoomIn]->text(), "Zoom &In");
  EXPECT_TRUE(actions[cmdZoom2]->shortcut().isEmpty());
  window->ChooseMenuItem(cmdZoomIn);
  EXPECT_EQ(sheet().GetZoom(), 2);
}

TEST_F(ZoomTest, TheChoiceIsRememberedInTheViewSettings) {
  Command(cmdZoom3);
  window->RequestClose();
  EXPECT_NE(ReadFile(folder / "Pelko-view.ini").find("zoom=3\n"), std::string::npos);
  theApp.DestroyAllWindows();
  std::filesystem::current_path(folder.path());
  Start();
  EXPECT_EQ(sheet().GetZoom(), 3);
  EXPECT_EQ(Canvas().size(), QSize(2085, 630));
}

TEST_F(ZoomTest, WithoutAChoiceTheZoomFollowsTheScreen) {
  EXPECT_EQ(sheet().GetZoom(), sheet().ScreenZoom());
  EXPECT_EQ(sheet().ScreenZoom(), 1) << "the offscreen screen has a ratio of 1";
  window->RequestClose();
  EXPECT_FALSE(std::filesystem::exists(folder / "Pelko-view.ini"));
  for (const char* saved : {"zoom=7\n", "zoom=two\n", "zoom=0\n"}) {
    theApp.DestroyAllWindows();
    std::filesystem::current_path(folder.path());
    WriteFile(folder / "Pelko-view.ini", saved);
    Start();
    EXPECT_EQ(sheet().GetZoom(), sheet().ScreenZoom()) << saved;
  }
}
