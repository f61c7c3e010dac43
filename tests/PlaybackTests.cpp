#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <map>

#include "HiResClock.h"
#include "commandIds.h"
#include "sheetLayout.h"
#include "vQt.h"
#include "windowFixture.h"

namespace {

// A sound device that records each step and fails the steps it is told to.
class ScriptedDevice : public WaveOutDevice {
 public:
  int Query(const WaveFormat& f) override {
    format = f;
    return Step("query");
  }
  int Open(const WaveFormat&) override {
    const int r = Step("open");
    if (r == 0) open = true;
    return r;
  }
  int Prepare(WaveHeader& h) override {
    const int r = Step("prepare");
    if (r == 0) h.prepared = true;
    return r;
  }
  int Write(WaveHeader& h) override {
    written = h.length;
    writtenData = h.data;
    return Step("write");
  }
  int Pause() override { return Step("pause"); }
  int Reset() override { return Step("reset"); }
  int Unprepare(WaveHeader&) override { return Step("unprepare"); }
  int Close() override {
    const int r = Step("close");
    if (r == 0) open = false;
    return r;
  }
  int GetPosition(WavePosition& p) override {
    p = position;
    return open ? 0 : waveErrorNotOpen;
  }
  std::string ErrorText(int code) override { return "device says " + std::to_string(code); }

  // What the device answers when asked where its sound is; by default it tells nothing.
  WavePosition position;
  std::vector<std::string> steps;
  std::map<std::string, int> failures;
  WaveFormat format;
  std::size_t written = 0;
  const std::uint8_t* writtenData = nullptr;
  bool open = false;

 private:
  int Step(const std::string& name) {
    steps.push_back(name);
    if (failures.count(name)) return failures[name];
    if (!open && name != "query" && name != "open") return waveErrorNotOpen;
    return 0;
  }
};

class PlaybackTest : public StartedWindowTest {
 protected:
  void SetUp() override {
    StartedWindowTest::SetUp();
    auto scripted = std::make_unique<ScriptedDevice>();
    device = scripted.get();
    window->waveOut = std::move(scripted);
    seam.Clear();
  }
  void TearDown() override {
    window->StopRunningPlay();
    WindowTest::TearDown();
  }
  void Frames(int frames, float fps = 25) {
    SheetState.fps = fps;
    ASSERT_EQ(sheet().LoadWave(MakeWave("w.wav", (frames + 0.5) / static_cast<double>(fps))), 0);
    ASSERT_EQ(SheetState.frameCount, frames);
  }
  // 100 frames at 24 fps, phoneme 0 at frame 2 and phoneme 2 at frame 8, the cursor on cell 0.
  void TwoKeysThatBlend() {
    Frames(100, 24);
    SheetState.cursorCell = 2;
    window->HandleKey('r', 0);
    SheetState.cursorCell = 8;
    sheet().RefreshSheet();
    window->HandleKey('e', 0);
    SheetState.cursorCell = 0;
    sheet().RefreshSheet();
  }
  void Play(ItemVal id) { window->ClickControl(id); }
  // A tick `seconds` after the play started.
  void TickAt(double seconds) {
    window->playClock->Start();
    window->playClock->startCount -= static_cast<std::int64_t>(seconds * 1e9);
    window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button);
  }
  std::vector<int> Toggles() {
    std::vector<int> states;
    for (ItemVal id = 101; id <= 106; ++id) states.push_back(window->GetValue(id));
    return states;
  }
  ScriptedDevice* device = nullptr;
};

const std::vector<int> kStopped = {0, 0, 1, 0, 0, 0};

}  // namespace

TEST_F(PlaybackTest, RefusedModesPlayNothingAndSelectStop) {
  Frames(100);
  struct Case {
    const char* name;
    ItemVal id;
    int firstFrame, cell, loc1, loc2;
  };
  for (const Case& c : {Case{"start to cursor at the first window", cmdPlayStartToLoc, 0, 5, 0, 0},
                        Case{"loc to loc, equal", cmdPlayLoc1ToLoc2, 0, 0, 40, 40},
                        Case{"loc to loc, reversed", cmdPlayLoc1ToLoc2, 0, 0, 50, 40},
                        Case{"cursor at the end", cmdPlayLocToEnd, 91, 9, 0, 0}}) {
    SheetState.firstFrame = c.firstFrame;
    SheetState.cursorCell = c.cell;
    window->gotoDialog->loc1 = c.loc1;
    window->gotoDialog->loc2 = c.loc2;
    Play(c.id);
    EXPECT_EQ(window->playing, 0) << c.name;
    EXPECT_EQ(Toggles(), kStopped) << c.name;
    EXPECT_TRUE(device->steps.empty()) << c.name;
  }
}

TEST_F(PlaybackTest, NothingPlaysWithoutARecording) {
  for (ItemVal id : {101, 102, 104, 105, 106}) {
    window->gotoDialog->loc2 = 10;
    SheetState.firstFrame = 3;
    Play(id);
    EXPECT_EQ(window->playing, 0) << id;
    EXPECT_EQ(Toggles(), kStopped) << id;
  }
  EXPECT_TRUE(device->steps.empty());
}

TEST_F(PlaybackTest, ModesHandTheirRangeToTheDevice) {
  Frames(100, 24);
  struct Case {
    ItemVal id;
    int firstFrame, cell;
    int start, end;
  };
  for (const Case& c :
       {Case{cmdPlayStartToLoc, 20, 3, 0, 23}, Case{cmdPlayStartToEnd, 40, 0, 0, 100},
        Case{cmdPlayScreen, 30, 2, 30, 39}, Case{cmdPlayLocToEnd, 50, 4, 54, 100}}) {
    device->steps.clear();
    SheetState.firstFrame = c.firstFrame;
    SheetState.cursorCell = c.cell;
    Play(c.id);
    ASSERT_EQ(window->playing, 1) << c.id;
    EXPECT_EQ(window->playStartFrame, c.start) << c.id;
    EXPECT_EQ(window->playEndFrame, c.end) << c.id;
    EXPECT_EQ(device->steps, (std::vector<std::string>{"query", "open", "prepare", "write"}));
    EXPECT_EQ(device->written, sheet().GetPlayBuffer(c.start, c.end).length) << c.id;
    std::vector<int> toggles = kStopped;
    toggles[2] = 0;
    toggles[static_cast<std::size_t>(c.id - 101)] = 1;
    EXPECT_EQ(Toggles(), toggles) << c.id;
    Play(cmdStopAll);
    EXPECT_EQ(window->playing, 0);
  }
  EXPECT_EQ(device->format.samplesPerSec, 44100u);
  EXPECT_EQ(device->format.blockAlign, 2);
  EXPECT_EQ(device->format.extraSize, 0);
}

TEST_F(PlaybackTest, LocToLocPlaysBetweenTheLocations) {
  Frames(100);
  window->gotoDialog->loc1 = 40;
  window->gotoDialog->loc2 = 60;
  Play(cmdPlayLoc1ToLoc2);
  EXPECT_EQ(window->playStartFrame, 40);
  EXPECT_EQ(window->playEndFrame, 60);
}

TEST_F(PlaybackTest, TicksFollowTheClockAndEndPastTheRange) {
  Frames(200, 24);
  SheetState.firstFrame = 100;
  Play(cmdPlayLocToEnd);
  ASSERT_EQ(window->playing, 1);
  TickAt(0.5);
  EXPECT_EQ(window->playFrame, 112);
  EXPECT_EQ(window->playing, 1);
  device->steps.clear();
  TickAt(101.0 / 24 + 0.001);  // frame 201, past the end frame 200
  EXPECT_EQ(window->playing, 0);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close"}));
  EXPECT_EQ(Toggles(), kStopped);
  EXPECT_FALSE(sheet().preview.previewStarted);
}

TEST_F(PlaybackTest, PlayScreenEndsAfterTheTickPassesFrame39) {
  Frames(100, 24);
  SheetState.firstFrame = 30;
  Play(cmdPlayScreen);
  TickAt(9.5 / 24);  // frame 39
  EXPECT_EQ(window->playing, 1);
  TickAt(10.2 / 24);  // frame 40
  EXPECT_EQ(window->playing, 0);
}

TEST_F(PlaybackTest, AnotherToggleDuringAPlayChangesNothingButItsOwnFace) {
  Frames(100);
  SheetState.firstFrame = 10;
  Play(cmdPlayScreen);
  Play(cmdPlayStartToEnd);
  EXPECT_EQ(window->playStartFrame, 10);
  EXPECT_EQ(Toggles(), (std::vector<int>{0, 1, 0, 1, 0, 0}));
  Play(cmdPlayScreen);  // the running mode's toggle shows released
  EXPECT_EQ(window->GetValue(cmdPlayScreen), 0);
  EXPECT_EQ(window->playing, 1);
  Play(cmdStopAll);
  EXPECT_EQ(Toggles(), kStopped);
  Play(cmdStopAll);  // Stop while stopped only selects Stop again
  EXPECT_EQ(Toggles(), kStopped);
}

TEST_F(PlaybackTest, APlayStoresTheVisibleCellsFirstAndThePreviewFollows) {
  Frames(100);
  SheetState.cursorCell = 2;
  window->HandleKey('a', 0);
  SheetState.cursorCell = 6;
  sheet().RefreshSheet();
  window->HandleKey('e', 0);
  SheetState.cursorCell = 0;
  Play(cmdPlayStartToEnd);
  ASSERT_EQ(sheet().track.KeyCount(), 2);
  TickAt(0.0);  // frame 0, before the first key: its phoneme unblended
  EXPECT_EQ(sheet().currentPhoneme, 1);
  window->HandleKey(vk_Up, 0);
  EXPECT_EQ(sheet().currentPhoneme, 1) << "keys wait for the play";
}

TEST_F(PlaybackTest, ARefusedFormatIsReportedAndThePlayEndsLikeAnyOther) {
  Frames(100);
  device->failures["query"] = waveErrorBadFormat;
  Play(cmdPlayStartToEnd);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"device says 32\n Loc 1"});
  EXPECT_EQ(window->playing, 1);
  EXPECT_EQ(window->GetValue(cmdPlayStartToEnd), 1);
  seam.Clear();
  Play(cmdStopAll);
  EXPECT_EQ(window->playing, 0);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"device says 5\n Loc 11"})
      << "nothing was open";
}

TEST_F(PlaybackTest, FailuresAtEachStartStepNameTheirLocation) {
  Frames(100);
  for (const auto& [step, location] :
       std::vector<std::pair<std::string, int>>{{"open", 2}, {"prepare", 3}, {"write", 4}}) {
    device->failures = {{step, 1}};
    seam.Clear();
    Play(cmdPlayStartToEnd);
    ASSERT_FALSE(seam.Notices().empty()) << step;
    EXPECT_EQ(seam.Notices()[0], "device says 1\n Loc " + std::to_string(location));
    device->failures.clear();
    Play(cmdStopAll);
  }
  device->failures = {{"close", 1}};
  Play(cmdPlayStartToEnd);
  seam.Clear();
  Play(cmdStopAll);
  EXPECT_EQ(seam.Notices(), std::vector<std::string>{"device says 1\n Loc 12"});
}

TEST_F(PlaybackTest, ANewClipEndsTheRunningPlayFirst) {
  Frames(100);
  Play(cmdPlayStartToEnd);
  device->steps.clear();
  ASSERT_EQ(sheet().LoadWave(MakeWave("other.wav", 2.0)), 0);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close"}));
  EXPECT_EQ(window->playing, 0);
  EXPECT_FALSE(device->open);
}

TEST_F(PlaybackTest, AfterAPlayUpStepsFromThePhonemeThePreviewShowedLast) {
  Frames(100);
  SheetState.cursorCell = 2;
  window->HandleKey('e', 0);  // phoneme 2 at frame 2
  SheetState.cursorCell = 5;
  sheet().RefreshSheet();  // frame 5 holds nothing
  Play(cmdPlayStartToEnd);
  TickAt(0.0);  // before the only key: the preview shows phoneme 2
  Play(cmdStopAll);
  EXPECT_EQ(sheet().currentPhoneme, 2);
  window->HandleKey(vk_Up, 0);
  EXPECT_EQ(sheet().currentPhoneme, 3) << "from 2, not from the empty cell";
  EXPECT_EQ(sheet().track.window[5], 3);
}

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// 44.1 kHz 16-bit mono.
constexpr double kBytesPerSecond = 88200;

std::size_t Bytes(double seconds) {
  return static_cast<std::size_t>(seconds * kBytesPerSecond) / 2 * 2;
}

}  // namespace

TEST_F(PlaybackTest, TheTickShowsTheFrameTheDeviceIsPlaying) {
  Frames(200, 24);
  SheetState.firstFrame = 100;
  Play(cmdPlayLocToEnd);
  struct Case {
    const char* name;
    double heard, taken, sinceReport;
    int frame;
  };
  // Frame 112 starts 0.5 s into the play; the clock alone says 2 s (frame 148) throughout.
  for (const Case& c : {Case{"held back by what the device still holds", 0.40, 0.2, 0.05, 110},
                        Case{"between two reports", 0.49, 0.02, 0.015, 112},
                        Case{"never past what the device has taken", 0.49, 0.005, 0.05, 111},
                        Case{"nothing taken yet", 0.0, 0.0, 0.5, 100}}) {
    window->playClock->startCount = HiResClock::Now() - 2 * kSecond;
    const auto since = static_cast<std::int64_t>(c.sinceReport * kSecond);
    device->position = {Bytes(c.heard), Bytes(c.taken), HiResClock::Now() - since};
    window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button);
    EXPECT_EQ(window->playFrame, c.frame) << c.name;
    EXPECT_EQ(window->playing, 1) << c.name;
  }
}

TEST_F(PlaybackTest, APlayEndsWhenTheDeviceHasPlayedTheRangesLastByte) {
  Frames(100, 24);
  SheetState.firstFrame = 30;
  Play(cmdPlayScreen);  // frames 30 to 38 sound
  const std::size_t length = device->written;
  ASSERT_EQ(length, sheet().GetPlayBuffer(30, 39).length);
  device->steps.clear();
  // The clock is long past the range, but the device still has 10 ms of it to play.
  window->playClock->startCount = HiResClock::Now() - 5 * kSecond;
  device->position = {length - Bytes(0.02), Bytes(0.02), HiResClock::Now() - kSecond / 100};
  window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button);
  EXPECT_EQ(window->playing, 1);
  EXPECT_TRUE(device->steps.empty());
  device->position = {length - Bytes(0.02), Bytes(0.02), HiResClock::Now() - kSecond / 40};
  window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button);
  EXPECT_EQ(window->playing, 0);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close"}));
  EXPECT_EQ(Toggles(), kStopped);
  EXPECT_FALSE(sheet().preview.previewStarted);
}

TEST_F(PlaybackTest, ARangeEndsWithTheClip) {
  Frames(100, 24);
  struct Case {
    int loc1, loc2;
    int end;
  };
  for (const Case& c : {Case{90, 150, 100}, Case{20, 100, 100}, Case{110, 150, 150}}) {
    window->gotoDialog->loc1 = c.loc1;
    window->gotoDialog->loc2 = c.loc2;
    Play(cmdPlayLoc1ToLoc2);
    EXPECT_EQ(window->playEndFrame, c.end) << c.loc2;
    EXPECT_EQ(device->written, sheet().GetPlayBuffer(c.loc1, c.end).length) << c.loc2;
    Play(cmdStopAll);
  }
}

TEST_F(PlaybackTest, ATickWithNothingNewDrawsNothing) {
  TwoKeysThatBlend();
  Play(cmdPlayStartToEnd);
  const auto mark = [this] {
    sheet().SetPen(sheet().blackPen);
    sheet().DrawPoint(10, 10);
    return sheet().PixelAt(10, 10);
  };
  struct Case {
    const char* name;
    double seconds;
    bool drawn;
  };
  // Frames 0 and 1 show phoneme 0 alone; 3 to 7 blend from it towards phoneme 2.
  for (const Case& c :
       {Case{"the first blend step", 4.5 / 24, true}, Case{"the same frame again", 4.7 / 24, false},
        Case{"the next frame of the blend", 5.5 / 24, true}}) {
    const std::uint32_t marked = mark();
    ASSERT_EQ(marked, 0u);
    TickAt(c.seconds);
    EXPECT_EQ(sheet().PixelAt(10, 10) != marked, c.drawn) << c.name;
  }
  Play(cmdStopAll);
  Play(cmdPlayStartToEnd);
  TickAt(0.2 / 24);  // frame 0: phoneme 0 alone
  mark();
  TickAt(1.5 / 24);  // frame 1: still phoneme 0 alone
  EXPECT_EQ(sheet().PixelAt(10, 10), 0u) << "the same picture is not drawn again";
  sheet().RefreshSheet();  // something else drew the box: the next step draws it again
  mark();
  TickAt(1.7 / 24);
  EXPECT_NE(sheet().PixelAt(10, 10), 0u);
}

// Sound While Stepping.

TEST_F(PlaybackTest, StepsAreSilentUntilSoundWhileSteppingIsChosen) {
  Frames(100, 24);
  EXPECT_EQ(window->GetValue(cmdSoundWhileStepping), 0);
  window->HandleKey(vk_Right, 0);
  sheet().MouseUp(sheet::CursorX(5), 60, 1);
  EXPECT_TRUE(device->steps.empty());
  window->ChooseMenuItem(cmdSoundWhileStepping);
  EXPECT_EQ(window->GetValue(cmdSoundWhileStepping), 1);
  EXPECT_EQ(window->viewSettings.GetInt("soundWhileStepping", 0), 1);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  EXPECT_EQ(window->GetValue(cmdSoundWhileStepping), 0);
  EXPECT_EQ(window->viewSettings.GetInt("soundWhileStepping", 1), 0);
  window->HandleKey(vk_Right, 0);
  EXPECT_TRUE(device->steps.empty());
}

TEST_F(PlaybackTest, EachStepSoundsTheFrameUnderTheCursorOnceAndCutsTheLastOff) {
  Frames(100, 24);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  SheetState.firstFrame = 40;
  sheet().RefreshSheet();
  const auto expectFrame = [this](int frame, const char* how) {
    const PlayBuffer frameSound = sheet().GetPlayBuffer(frame, frame + 1);
    EXPECT_EQ(device->writtenData, frameSound.data) << how;
    EXPECT_EQ(device->written, frameSound.length) << how;
    EXPECT_EQ(window->playing, 0) << how;
    EXPECT_EQ(Toggles(), kStopped) << how;
  };
  window->HandleKey(vk_Right, 0);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"query", "open", "prepare", "write"}));
  expectFrame(41, "a key");
  device->steps.clear();
  sheet().MouseUp(sheet::CursorX(6), 60, 1);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"reset", "unprepare", "prepare", "write"}));
  expectFrame(46, "a click");
  device->steps.clear();
  window->HandleKey(vk_Left, 0);
  expectFrame(45, "back");
  window->HandleKey('a', 0);
  EXPECT_EQ(sheet().track.window[5], 1) << "keys keep working";
  // The frame has been heard: the device closes.
  device->steps.clear();
  window->stepWritten -= kSecond;
  window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close"}));
  EXPECT_FALSE(device->open);
}

TEST_F(PlaybackTest, APlayTakesTheDeviceOverFromAStep) {
  Frames(100, 24);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  window->HandleKey(vk_Right, 0);
  device->steps.clear();
  Play(cmdPlayStartToEnd);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close",
                                                     "query", "open", "prepare", "write"}));
  EXPECT_EQ(device->written, sheet().GetPlayBuffer(0, 100).length);
  EXPECT_EQ(window->playing, 1);
  device->steps.clear();
  window->HandleKey(vk_Right, 0);
  EXPECT_TRUE(device->steps.empty()) << "no step sound during a play";
  Play(cmdStopAll);
}

TEST_F(PlaybackTest, ANewClipSilencesAStep) {
  Frames(100, 24);
  window->HandleCommand(cmdSoundWhileStepping, 0, C_Button);
  window->HandleKey(vk_Right, 0);
  device->steps.clear();
  ASSERT_EQ(sheet().LoadWave(MakeWave("other.wav", 2.0)), 0);
  EXPECT_EQ(device->steps, (std::vector<std::string>{"pause", "reset", "unprepare", "close"}));
  EXPECT_FALSE(device->open);
}

TEST_F(WindowTest, SoundWhileSteppingIsRememberedWithTheViewChoices) {
  UsePhonemes(ThreePhonemes());
  WriteFile(folder / kViewSettingsFile, "soundWhileStepping=1\n");
  Start();
  EXPECT_EQ(window->GetValue(cmdSoundWhileStepping), 1);
  const std::vector<vMenuEntry> menus = window->MenuEntries();
  ASSERT_GE(menus.size(), 3u);
  EXPECT_EQ(menus[menus.size() - 2].label, "&View") << "just before Help";
  EXPECT_EQ(menus[menus.size() - 2].id, cmdViewMenu);
  ASSERT_GE(menus[menus.size() - 2].items.size(), 1u);  // the zoom items follow
  EXPECT_EQ(menus[menus.size() - 2].items[0].label, "Sound While &Stepping");
  EXPECT_EQ(menus[menus.size() - 2].items[0].id, cmdSoundWhileStepping);
}

namespace {

// Counts the paint events a widget receives and the area they cover.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
      area |= static_cast<QPaintEvent*>(event)->rect();
    }
    return false;
  }
  int count = 0;
  QRect area;
};

}  // namespace

TEST_F(PlaybackTest, AStepIsOnTheScreenWhenItsTickReturns) {
  TwoKeysThatBlend();
  QWidget& canvas = *window->impl().window->centralWidget();
  ASSERT_TRUE(canvas.isVisible());
  Play(cmdPlayStartToEnd);
  QCoreApplication::processEvents();
  PaintCounter paints;
  canvas.installEventFilter(&paints);
  TickAt(4.5 / 24);  // a blend step
  EXPECT_EQ(paints.count, 1) << "painted within the tick";
  EXPECT_EQ(sheet().PendingRepaint().width, 0);
  const vCanvasPane::Area outline = sheet().previewOutline;
  ASSERT_GT(outline.width, 0);
  EXPECT_TRUE(paints.area.contains(QRect(outline.x, outline.y, outline.width, outline.height)));
  EXPECT_TRUE(QRect(0, 0, 153, 153).contains(paints.area)) << "the preview box alone";
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 1) << "nothing left for the event loop";
  TickAt(4.7 / 24);  // the same frame: nothing drawn, nothing painted
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count, 1);
  canvas.removeEventFilter(&paints);
}
