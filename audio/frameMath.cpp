#include "frameMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numberText.h"
#include "sheetGeometry.h"

namespace {
constexpr double kCellPixels = geometry::kCellPixels;
constexpr double kSubColumns = geometry::kSubColumnsPerCell;
}  // namespace

bool UsableFrameRate(float fps) {
  return std::isfinite(fps) && fps > 0.0f && static_cast<double>(fps) * kCellPixels >= 1.0 &&
         static_cast<double>(fps) * kCellPixels < 4294967296.0;
}

std::uint32_t ColumnsPerSecond(float fps) {
  if (!UsableFrameRate(fps)) return 0;
  return static_cast<std::uint32_t>(std::trunc(static_cast<double>(fps) * kCellPixels));
}

std::int64_t FrameCountOf(std::uint32_t sampleFrames, std::uint32_t sampleRate, float fps) {
  if (sampleRate == 0 || !UsableFrameRate(fps)) return -1;
  // The single-precision duration is part of the result: 3.3 s at 10 fps gives 32 frames.
  const float frames = static_cast<float>(sampleFrames);
  const float duration = static_cast<float>(static_cast<double>(frames) / sampleRate);
  const double product = static_cast<double>(duration) * static_cast<double>(fps);
  if (!(product < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) return -1;
  return static_cast<std::int64_t>(std::trunc(product));
}

std::uint32_t SamplesPerPixelOf(std::uint32_t sampleRate, float fps) {
  const std::uint32_t columns = ColumnsPerSecond(fps);
  return columns == 0 ? 0 : sampleRate / columns;
}

std::int64_t WaveSampleFrame(std::int64_t frame, int j, std::uint32_t sampleRate, float fps) {
  const double subColumn = kSubColumns * static_cast<double>(frame) + j;
  return static_cast<std::int64_t>(
      std::floor(subColumn * sampleRate / (kSubColumns * static_cast<double>(fps))));
}

float FrameTime(std::int32_t frame, float fps) {
  return static_cast<float>(frame) / fps;
}

std::string FrameTimeLabel(std::int32_t frame, float fps) {
  return FixedText(static_cast<double>(FrameTime(frame, fps)), 6).substr(0, 6);
}

std::int32_t PlayFrameAt(double seconds, float fps, std::int32_t startFrame) {
  return static_cast<std::int32_t>(std::trunc(seconds * static_cast<double>(fps))) + startFrame;
}

bool ClipFiguresOf(std::uint64_t heldBytes, int blockAlign, std::uint32_t sampleRate, float fps,
                   ClipFigures& out) {
  // Without these the per-frame figures divide by zero: such a file cannot be a project.
  if (blockAlign <= 0 || sampleRate == 0 || !UsableFrameRate(fps)) return false;
  if (heldBytes > std::numeric_limits<std::uint32_t>::max()) return false;
  const auto bytes = static_cast<std::uint32_t>(heldBytes);
  const std::uint32_t sampleFrames = bytes / static_cast<std::uint32_t>(blockAlign);
  const std::int64_t frames = FrameCountOf(sampleFrames, sampleRate, fps);
  if (frames < 1) return false;
  out.frameCount = static_cast<std::int32_t>(frames);
  out.samplesPerPixel = SamplesPerPixelOf(sampleRate, fps);
  out.bytesPerFrame = bytes / static_cast<std::uint32_t>(frames);
  return true;
}

ByteRange PlayByteRange(std::int32_t startFrame, std::int32_t endFrame, std::uint32_t bytesPerFrame,
                        int blockAlign, std::uint64_t heldBytes) {
  const std::int64_t align = std::max(1, blockAlign);
  const std::int64_t held = static_cast<std::int64_t>(heldBytes) / align * align;
  const auto offset = [&](std::int32_t frame) {
    const std::int64_t raw = static_cast<std::int64_t>(frame) * bytesPerFrame / align * align;
    return std::clamp<std::int64_t>(raw, 0, held);
  };
  const std::int64_t start = offset(startFrame);
  const std::int64_t end = std::max(start, offset(endFrame));
  return {static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(end - start)};
}
