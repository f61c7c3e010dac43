#include <gtest/gtest.h>

#include <map>

#include "commandIds.h"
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
  std::string ErrorText(int code) override { return "device says " + std::to_string(code); }

  std::vector<std::string> steps;
  std::map<std::string, int> failures;
  WaveFormat format;
  std::size_t written = 0;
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
