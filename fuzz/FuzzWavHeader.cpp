// Any bytes as a WAV file, loaded from memory: the load refuses or holds whole sample frames
// within the bytes given, and every figure and play range of the clip stays inside its data.
#include <cstddef>
#include <cstdint>

#include "Pelkowaves.h"
#include "frameMath.h"

namespace {

void Check(bool held) {
  if (!held) __builtin_trap();
}

void CheckRanges(const Pelkowaves& clip, const ClipFigures& f) {
  const std::uint64_t length = clip.DataLength();
  const std::uint64_t align = static_cast<std::uint64_t>(clip.blockAlign);
  // Every range on a short clip; on a long one every range from the ends and a stride between.
  const std::int32_t frames = f.frameCount;
  const std::int32_t stride = frames <= 64 ? 1 : frames / 32;
  for (std::int32_t start = -1; start <= frames + 1;
       start += start < 2 || start > frames - 3 ? 1 : stride) {
    for (std::int32_t end = -1; end <= frames + 1;
         end += end < 2 || end > frames - 3 ? 1 : stride) {
      const ByteRange r = PlayByteRange(start, end, f.bytesPerFrame, clip.blockAlign, length);
      Check(r.offset % align == 0 && r.length % align == 0);
      Check(r.offset + r.length <= length);
      if (end <= start) Check(r.length == 0);
    }
  }
  const ByteRange all = PlayByteRange(0, frames, f.bytesPerFrame, clip.blockAlign, length);
  Check(all.offset == 0 && all.length <= length);
  Check(length - all.length < static_cast<std::uint64_t>(f.bytesPerFrame) + align);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Pelkowaves clip;
  if (clip.LoadBytes(data, size) != 0) return 0;
  // Accepted: a plausible format, and never more data than the bytes after the header.
  Check(clip.CheckHeader() == 0 && clip.CheckFormat() == 0);
  const std::uint64_t length = clip.DataLength();
  Check(length <= clip.dataSize && (size < 44 ? length == 0 : length <= size - 44));
  Check(length % static_cast<std::uint64_t>(clip.blockAlign) == 0);
  const std::int64_t sampleFrames = static_cast<std::int64_t>(length) / clip.blockAlign;
  for (std::int64_t i : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, sampleFrames - 1,
                         sampleFrames, sampleFrames + 7}) {
    const int v = clip.GetSample(i);
    Check(v >= -340 && v <= 340);
    if (i < 0 || i >= sampleFrames) Check(v == 0);
  }
  for (float fps : {1.0f, 24.0f, 25.0f, 29.97f, 1000.0f}) {
    ClipFigures f;
    if (!ClipFiguresOf(length, clip.blockAlign, clip.sampleRate, fps, f)) continue;
    Check(f.frameCount >= 1 && f.bytesPerFrame > 0);
    Check(static_cast<std::uint64_t>(f.frameCount) * f.bytesPerFrame <= length);
    CheckRanges(clip, f);
  }
  return 0;
}
