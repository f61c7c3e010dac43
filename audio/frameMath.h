#pragma once

#include <cstdint>
#include <string>

// The per-frame figures of a clip at a frame rate. All of them are pure so the sheet, the
// project reader and playback agree on every frame boundary.

// Frames of a clip: the duration in single precision, times fps formed exactly, truncated.
// Negative when the figures cannot describe a clip (rate 0, frame rate unusable, too long).
std::int64_t FrameCountOf(std::uint32_t sampleFrames, std::uint32_t sampleRate, float fps);

// trunc(fps x 54): the pixel columns of one second on the sheet.
std::uint32_t ColumnsPerSecond(float fps);

// True when fps can scale a sheet: positive and at least 1/54.
bool UsableFrameRate(float fps);

std::uint32_t SamplesPerPixelOf(std::uint32_t sampleRate, float fps);

// The sample frame that sub-column `j` (0 to 269) of frame `frame` shows: frame k's 270
// sub-columns cover exactly its own sample frames.
std::int64_t WaveSampleFrame(std::int64_t frame, int j, std::uint32_t sampleRate, float fps);

// Time label of a frame at a frame rate: f / fps in single precision, "%f" cut to six
// characters.
float FrameTime(std::int32_t frame, float fps);

// The time label text of a frame.
std::string FrameTimeLabel(std::int32_t frame, float fps);

// Play-position frame: trunc(seconds x fps) + start frame.
std::int32_t PlayFrameAt(double seconds, float fps, std::int32_t startFrame);

// What the sheet and playback need of a clip at a frame rate.
struct ClipFigures {
  std::int32_t frameCount = 0;
  std::uint32_t samplesPerPixel = 0;
  std::uint32_t bytesPerFrame = 0;
};

// The figures of `heldBytes` of data (whole sample frames of `blockAlign` bytes); false when
// they cannot make a sheet: no align, no rate, an unusable frame rate, or less than one frame.
bool ClipFiguresOf(std::uint64_t heldBytes, int blockAlign, std::uint32_t sampleRate, float fps,
                   ClipFigures& out);

// A byte range of the clip's data.
struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The bytes that play frames startFrame up to endFrame: whole sample frames, inside the
// `heldBytes` held, empty when the range is.
ByteRange PlayByteRange(std::int32_t startFrame, std::int32_t endFrame, std::uint32_t bytesPerFrame,
                        int blockAlign, std::uint64_t heldBytes);
