#include <algorithm>
#include <cstdio>

#include "SheetState.h"
#include "WavCmdWindow.h"
#include "frameMath.h"
#include "sheetLayout.h"
#include "soundPosition.h"

namespace {

constexpr int kStopMode = 3;
// A step's device stays open this long after the step, so a held key does not reopen it.
constexpr std::int64_t kStepHoldNanoseconds = 250'000'000;

struct PlayRange {
  bool refused;
  int start;
  int end;
};

}  // namespace

void WavCmdWindow::PlayCommand(ItemVal id) {
  if (id == cmdPlayTick) {
    PlayTick();
    return;
  }
  if (id == cmdStopAll) {
    StopCommand();
    return;
  }
  if (playing != 0) return;
  playing = 1;
  const int frames = SheetState.frameCount;
  const int first = SheetState.firstFrame;
  const int cursor = CursorFrame();
  const int loc1 = gotoDialog->loc1;
  const int loc2 = gotoDialog->loc2;
  PlayRange range{true, 0, 0};
  switch (id) {
    case cmdPlayStartToLoc:
      range = {frames == 0 || first == 0, 0, cursor};
      break;
    case cmdPlayStartToEnd:
      range = {frames == 0, 0, frames};
      break;
    case cmdPlayScreen:
      range = {frames == 0, first, first + sheet::kLastCell};
      break;
    case cmdPlayLoc1ToLoc2:
      range = {frames == 0 || loc2 <= loc1, loc1, loc2};
      break;
    case cmdPlayLocToEnd:
      range = {frames == 0 || cursor >= frames, cursor, frames};
      break;
    default:
      break;
  }
  if (range.refused) {
    SetPlayButtons(kStopMode);
    playing = 0;
    return;
  }
  // The play takes the device over from a step's sound.
  EndStepSound();
  if (sheetView->CommitWindow(SheetState.firstFrame) != 0) ShowNotice("Memory Error");
  SetPlayButtons(id - 100);
  playStartFrame = range.start;
  // Like its bytes, the range ends with the clip, so the play ends when the sound does.
  playEndFrame = range.start < frames ? std::min(range.end, frames) : range.end;
  if (playTimer->TimerSet(1) != 0) ShowNotice("Timer Error");
  StartPlay(playStartFrame, playEndFrame);
}

void WavCmdWindow::FillWaveFormat() {
  waveFormat.formatTag = sheetView->GetFormatTag();
  waveFormat.channels = sheetView->GetChannels();
  waveFormat.samplesPerSec = sheetView->GetSampleRate();
  waveFormat.avgBytesPerSec = sheetView->GetAvgBytesPerSec();
  waveFormat.blockAlign = sheetView->GetBlockAlign();
  waveFormat.bitsPerSample = sheetView->GetBitsPerSample();
  waveFormat.extraSize = 0;
}

void WavCmdWindow::StartPlay(int startFrame, int endFrame) {
  if (endFrame <= startFrame) return;
  FillWaveFormat();
  int code = waveOut->Query(waveFormat);
  if (code != 0) {
    ShowWaveError(code, 1);
    return;
  }
  code = waveOut->Open(waveFormat);
  if (code != 0) {
    ShowWaveError(code, 2);
    return;
  }
  const PlayBuffer buffer = sheetView->GetPlayBuffer(startFrame, endFrame);
  waveHeader.data = buffer.data;
  waveHeader.length = buffer.length;
  code = waveOut->Prepare(waveHeader);
  if (code != 0) {
    ShowWaveError(code, 3);
    return;
  }
  sheetView->UpdateMouthPreview(0, playStartFrame);
  code = waveOut->Write(waveHeader);
  if (code != 0) {
    ShowWaveError(code, 4);
    return;
  }
  // Without a position from the device, frames count from the moment it has the buffer.
  playClock->Start();
}

double WavCmdWindow::PlayBytesPerSecond() const {
  return static_cast<double>(waveFormat.samplesPerSec) * waveFormat.blockAlign;
}

void WavCmdWindow::PlayTick() {
  if (playing == 0) {
    StepSoundTick();
    return;
  }
  const double seconds = playClock->Elapsed();
  WavePosition position;
  if (waveOut->GetPosition(position) != waveOk) position = WavePosition{};
  bool ended = false;
  if (position.at == 0) {
    // A device that tells nothing is taken to play from the write, with no latency.
    playFrame = PlayFrameAt(seconds, SheetState.fps, playStartFrame);
    ended = playFrame > playEndFrame;
  } else {
    // The frame being heard, and the end once the range's last byte has been played.
    const double bytesPerSecond = PlayBytesPerSecond();
    const std::int64_t now = playClock->nowCount;
    const double heard = HeardSeconds(position, now, playClock->frequency, bytesPerSecond);
    playFrame = PlayFrameAt(heard, SheetState.fps, playStartFrame);
    ended = HeardAll(position, now, playClock->frequency, bytesPerSecond, waveHeader.length);
  }
  // The step's drawing is whole when it returns: shown at once, with nothing sent through the
  // event loop to show it.
  sheetView->HoldRepaint();
  sheetView->UpdateMouthPreview(0, playFrame);
  sheetView->ShowHeld();
  if (ended) {
    playing = 0;
    StopSequence();
  }
}

void WavCmdWindow::StopCommand() {
  if (playing == 0) {
    SetPlayButtons(kStopMode);
    return;
  }
  playing = 0;
  if (SheetState.frameCount == 0) {
    SetPlayButtons(kStopMode);
    return;
  }
  StopSequence();
}

void WavCmdWindow::StopSequence() {
  playTimer->TimerStop();
  SetPlayButtons(kStopMode);
  waveOut->Pause();
  waveOut->Reset();
  CloseWaveOut();
  sheetView->UpdateMouthPreview(-1, 0);
}

void WavCmdWindow::CloseWaveOut() {
  int code = waveOut->Unprepare(waveHeader);
  if (code != 0) {
    ShowWaveError(code, 11);
    return;
  }
  code = waveOut->Close();
  if (code != 0) ShowWaveError(code, 12);
}

void WavCmdWindow::ShowWaveError(int code, int location) {
  char where[32];
  std::snprintf(where, sizeof where, "\n Loc %i", location);
  ShowNotice(waveOut->ErrorText(code).substr(0, 256) + where);
}

void WavCmdWindow::StopRunningPlay() {
  EndStepSound();
  if (playing == 0) return;
  playing = 0;
  StopSequence();
}

bool WavCmdWindow::SoundWhileStepping() const {
  return viewSettings.GetInt("soundWhileStepping", 0) != 0;
}

void WavCmdWindow::SoundWhileSteppingCommand(ItemVal) {
  const bool on = !SoundWhileStepping();
  viewSettings.SetInt("soundWhileStepping", on ? 1 : 0);
  SetValue(cmdSoundWhileStepping, on ? 1 : 0);
  if (!on) EndStepSound();
}

void WavCmdWindow::SoundFrame(int frame) {
  if (playing != 0 || !SoundWhileStepping() || SheetState.frameCount == 0) return;
  const PlayBuffer buffer = sheetView->GetPlayBuffer(frame, frame + 1);
  // The next move cuts the last one off; a frame without sound only silences it. A step
  // reports no device failure: a notice per key press would stop the stepping.
  if (stepSounding) {
    waveOut->Reset();
    waveOut->Unprepare(stepHeader);
  }
  if (buffer.length == 0) {
    EndStepSound();
    return;
  }
  if (!stepSounding) {
    FillWaveFormat();
    if (waveOut->Query(waveFormat) != waveOk || waveOut->Open(waveFormat) != waveOk) return;
    stepSounding = true;
  }
  stepHeader = WaveHeader{buffer.data, buffer.length, false};
  if (waveOut->Prepare(stepHeader) != waveOk || waveOut->Write(stepHeader) != waveOk) {
    EndStepSound();
    return;
  }
  stepWritten = HiResClock::Now();
  // The timer closes the device once the frame has been heard.
  if (!playTimer->IsRunning()) playTimer->TimerSet(1);
}

void WavCmdWindow::StepSoundTick() {
  WavePosition position;
  if (stepSounding && waveOut->GetPosition(position) == waveOk) {
    // A device that tells nothing is taken to play from the write, with no latency.
    if (position.at == 0) position = {0, stepHeader.length, stepWritten};
    const std::int64_t now = HiResClock::Now();
    if (!HeardAll(position, now, playClock->frequency, PlayBytesPerSecond(), stepHeader.length) ||
        now - stepWritten < kStepHoldNanoseconds) {
      return;
    }
  }
  EndStepSound();
}

void WavCmdWindow::EndStepSound() {
  if (playing == 0) playTimer->TimerStop();
  if (!stepSounding) return;
  stepSounding = false;
  waveOut->Pause();
  waveOut->Reset();
  waveOut->Unprepare(stepHeader);
  waveOut->Close();
}
