#include "ProjectFile.h"
#include "SheetState.h"
#include "WavCanvasPane.h"
#include "frameMath.h"
#include "sheetLayout.h"

int WavCanvasPane::PrepareClip(const std::string& fileName, float fps, LoadedClip& out) {
  if (out.clip.Load(fileName) != 0) return 1;
  const Pelkowaves& c = out.clip;
  // The figures describe the data the file holds, not what its header claims.
  ClipFigures figures;
  if (!ClipFiguresOf(c.DataLength(), c.blockAlign, c.sampleRate, fps, figures)) return 1;
  out.frameCount = figures.frameCount;
  out.samplesPerPixel = figures.samplesPerPixel;
  out.bytesPerFrame = figures.bytesPerFrame;
  return 0;
}

void WavCanvasPane::InstallClip(LoadedClip&& loaded) {
  if (beforeClipReplaced) beforeClipReplaced();
  clip = std::move(loaded.clip);
  ForgetShownCells();
  SheetState.frameCount = loaded.frameCount;
  samplesPerPixel = loaded.samplesPerPixel;
  bytesPerFrame = loaded.bytesPerFrame;
}

int WavCanvasPane::LoadWave(const std::string& fileName) {
  // Loaded aside, so a failed load keeps the previous clip whole.
  LoadedClip loaded;
  if (PrepareClip(fileName, SheetState.fps, loaded) != 0) return 1;
  InstallClip(std::move(loaded));
  return 0;
}

PlayBuffer WavCanvasPane::GetPlayBuffer(int startFrame, int endFrame) const {
  const ByteRange range =
      PlayByteRange(startFrame, endFrame, bytesPerFrame, clip.blockAlign, clip.DataLength());
  return {clip.Data() + range.offset, static_cast<std::size_t>(range.length)};
}

int WavCanvasPane::WriteProjectFile(const std::string& path) {
  // The file holds what the sheet shows; a window that cannot be stored is not saved half.
  if (CommitWindow(SheetState.firstFrame) != 0) return 1;
  return ::WriteProjectFile(path, waveFileName, SheetState.fps, SheetState.frameCount, track,
                            phonemeTable);
}

int WavCanvasPane::ReadProjectFile(const std::string& path) {
  ProjectFileData staged;
  LoadedClip stagedClip;
  const WaveLoader loadWave = [&stagedClip](const std::string& name, float fps, int& frames) {
    if (PrepareClip(name, fps, stagedClip) != 0) return 1;
    frames = stagedClip.frameCount;
    return 0;
  };
  const int code = ::ReadProjectFile(path, SheetState.phonemeCount, loadWave, staged);
  if (code == ProjectWaveUnreadable) {
    SetPen(blackPen);
    SetFont(labelFont);
    DrawText(sheet::kWaveNameX, sheet::kWaveNameBaseline, staged.waveFileName);
    // A long name runs into the cells: they are drawn whole next time.
    ForgetShownCells();
  }
  if (code != ProjectRead) return code;
  // The whole file has read: only now does it replace the open project.
  waveFileName = staged.waveFileName;
  SheetState.fps = staged.fps;
  InstallClip(std::move(stagedClip));
  track.ReplaceKeys(std::move(staged.track));
  // Another project: the steps of the previous one no longer apply.
  history.Clear();
  return 0;
}
