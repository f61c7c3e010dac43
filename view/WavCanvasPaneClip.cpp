#include <algorithm>

#include "ProjectFile.h"
#include "SheetState.h"
#include "WavCanvasPane.h"
#include "frameMath.h"

int WavCanvasPane::PrepareClip(const std::string& fileName, float fps, LoadedClip& out) {
  if (out.clip.Load(fileName) != 0) return 1;
  const Pelkowaves& c = out.clip;
  // Without these the per-frame figures divide by zero: such a file cannot be a project.
  if (c.blockAlign <= 0 || c.sampleRate == 0 || !UsableFrameRate(fps)) return 1;
  const std::uint32_t sampleFrames = c.dataSize / static_cast<std::uint32_t>(c.blockAlign);
  const std::int64_t frames = FrameCountOf(sampleFrames, c.sampleRate, fps);
  if (frames < 1) return 1;
  out.frameCount = static_cast<std::int32_t>(frames);
  out.samplesPerPixel = SamplesPerPixelOf(c.sampleRate, fps);
  out.bytesPerFrame = c.dataSize / static_cast<std::uint32_t>(frames);
  return 0;
}

void WavCanvasPane::InstallClip(LoadedClip&& loaded) {
  if (beforeClipReplaced) beforeClipReplaced();
  clip = std::move(loaded.clip);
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
  const std::int64_t align = std::max<std::int64_t>(1, clip.blockAlign);
  const std::int64_t held = static_cast<std::int64_t>(clip.DataLength()) / align * align;
  const auto offset = [&](int frame) {
    const std::int64_t raw = static_cast<std::int64_t>(frame) * bytesPerFrame / align * align;
    return std::clamp<std::int64_t>(raw, 0, held);
  };
  const std::int64_t start = offset(startFrame);
  const std::int64_t end = std::max(start, offset(endFrame));
  return {clip.Data() + start, static_cast<std::size_t>(end - start)};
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
  if (code == 8) {
    SetPen(blackPen);
    SetFont(labelFont);
    DrawText(10, 30, staged.waveFileName);
  }
  if (code != 0) return code;
  // The whole file has read: only now does it replace the open project.
  waveFileName = staged.waveFileName;
  SheetState.fps = staged.fps;
  InstallClip(std::move(stagedClip));
  track.ReplaceKeys(std::move(staged.track));
  // Another project: the steps of the previous one no longer apply.
  history.Clear();
  return 0;
}
