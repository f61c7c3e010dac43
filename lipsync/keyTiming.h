#pragma once

#include <vector>

namespace lipsync {

// A stretch of sound and the shape (phoneme index) it shows, in seconds from the clip's start.
struct TimedShape {
  double start = 0;
  double end = 0;
  int shape = 0;
};

// Which shapes are lip closures that must never be lost (M/B/P, F/V).
struct ShapeRoles {
  int rest = 0;
  std::vector<bool> closure;  // by shape index
  bool IsClosure(int shape) const {
    return shape >= 0 && static_cast<std::size_t>(shape) < closure.size() && closure[shape];
  }
};

// `bounds` are the frames' start times, one more than there are frames (the last is the end).
// Each frame shows the shape it hears longest; a frame nothing covers is rest; a closure that
// won no frame takes the frame it overlaps most.
std::vector<int> FrameShapes(const std::vector<TimedShape>& shapes,
                             const std::vector<double>& bounds, const ShapeRoles& roles);

// A shape shown for a single frame is held for two by taking a frame from its longer
// neighbour, when that neighbour keeps at least two.
void HoldSingleFrames(std::vector<int>& frames);

// On twos or threes: every `exposure` frames from the first, the shape heard longest in that
// exposure, or a closure that falls in it.
std::vector<int> ExposeFrames(const std::vector<TimedShape>& shapes,
                              const std::vector<double>& bounds, const std::vector<int>& frames,
                              int exposure, const ShapeRoles& roles);

struct FrameKey {
  int frame;
  int shape;
};

// A key at the first frame and at every change of shape; frame numbers start at `firstFrame`.
std::vector<FrameKey> KeysOfFrames(const std::vector<int>& frames, int firstFrame);

// Keys `lead` frames early, applied last: keys pushed before the range's first frame collapse
// into one key there.
std::vector<FrameKey> ApplyLead(const std::vector<FrameKey>& keys, int lead, int firstFrame);

}  // namespace lipsync
