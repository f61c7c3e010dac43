#include <cstdio>

#include "SheetState.h"
#include "WavCmdWindow.h"
#include "frameMath.h"
#include "sheetLayout.h"

namespace {

constexpr int kStopMode = 3;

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
  if (sheetView->CommitWindow(SheetState.firstFrame) != 0) ShowNotice("Memory Error");
  SetPlayButtons(id - 100);
  playStartFrame = range.start;
  playEndFrame = range.end;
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
  // Frames count from the moment the device has the buffer.
  playClock->Start();
}

void WavCmdWindow::PlayTick() {
  const double seconds = playClock->Elapsed();
  playFrame = PlayFrameAt(seconds, SheetState.fps, playStartFrame);
  sheetView->UpdateMouthPreview(0, playFrame);
  if (playFrame > playEndFrame) {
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
  if (playing == 0) return;
  playing = 0;
  StopSequence();
}
