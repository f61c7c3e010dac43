#include "frameMath.h"

#include <cmath>
#include <limits>

#include "numberText.h"

bool UsableFrameRate(float fps) {
  return std::isfinite(fps) && fps > 0.0f && static_cast<double>(fps) * 54.0 >= 1.0 &&
         static_cast<double>(fps) * 54.0 < 4294967296.0;
}

std::uint32_t ColumnsPerSecond(float fps) {
  if (!UsableFrameRate(fps)) return 0;
  return static_cast<std::uint32_t>(std::trunc(static_cast<double>(fps) * 54.0));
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
  const double subColumn = 270.0 * static_cast<double>(frame) + j;
  return static_cast<std::int64_t>(
      std::floor(subColumn * sampleRate / (270.0 * static_cast<double>(fps))));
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
