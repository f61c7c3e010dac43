#include "keyTiming.h"

#include <algorithm>
#include <map>

namespace lipsync {

namespace {

double Overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The shape heard longest in [t0, t1); `fallback` when nothing covers it.
int LongestShape(const std::vector<TimedShape>& shapes, double t0, double t1, int fallback,
                 std::size_t& cursor) {
  while (cursor < shapes.size() && shapes[cursor].end <= t0) ++cursor;
  std::map<int, double> heard;
  double covered = 0;
  for (std::size_t i = cursor; i < shapes.size() && shapes[i].start < t1; ++i) {
    const double o = Overlap(shapes[i].start, shapes[i].end, t0, t1);
    heard[shapes[i].shape] += o;
    covered += o;
  }
  heard[fallback] += std::max(0.0, (t1 - t0) - covered);
  int best = fallback;
  double bestTime = -1;
  for (const auto& [shape, time] : heard) {
    if (time > bestTime) {
      best = shape;
      bestTime = time;
    }
  }
  return best;
}

}  // namespace

std::vector<int> FrameShapes(const std::vector<TimedShape>& shapes,
                             const std::vector<double>& bounds, const ShapeRoles& roles) {
  if (bounds.size() < 2) return {};
  const std::size_t n = bounds.size() - 1;
  std::vector<int> frames(n, roles.rest);
  std::size_t cursor = 0;
  for (std::size_t k = 0; k < n; ++k) {
    frames[k] = LongestShape(shapes, bounds[k], bounds[k + 1], roles.rest, cursor);
  }
  // Closures the majority rule lost: each takes the frame it overlaps most, unless another
  // closure already holds that frame.
  for (const TimedShape& s : shapes) {
    if (!roles.IsClosure(s.shape) || s.end <= bounds.front() || s.start >= bounds.back()) {
      continue;
    }
    const auto first = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
        0, std::upper_bound(bounds.begin(), bounds.end(), s.start) - bounds.begin() - 1));
    std::size_t best = first;
    double bestOverlap = -1;
    bool held = false;
    for (std::size_t k = first; k < n && bounds[k] < s.end; ++k) {
      if (frames[k] == s.shape) held = true;
      const double o = Overlap(s.start, s.end, bounds[k], bounds[k + 1]);
      if (o > bestOverlap) {
        best = k;
        bestOverlap = o;
      }
    }
    if (!held && !roles.IsClosure(frames[best])) frames[best] = s.shape;
  }
  return frames;
}

void HoldSingleFrames(std::vector<int>& frames) {
  struct Run {
    std::size_t start;
    std::size_t length;
  };
  const auto runsOf = [&] {
    std::vector<Run> runs;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      if (k == 0 || frames[k] != frames[k - 1]) {
        runs.push_back({k, 1});
      } else {
        ++runs.back().length;
      }
    }
    return runs;
  };
  std::vector<Run> runs = runsOf();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].length != 1) continue;
    const std::size_t before = r > 0 ? runs[r - 1].length : 0;
    const std::size_t after = r + 1 < runs.size() ? runs[r + 1].length : 0;
    // The longer neighbour gives the frame; it must keep two of its own.
    const bool takeAfter = after > before ? after >= 3 : (before < 3 && after >= 3);
    const bool takeBefore = !takeAfter && before >= 3;
    if (takeAfter) {
      frames[runs[r].start + 1] = frames[runs[r].start];
      ++runs[r].length;
      --runs[r + 1].length;
      ++runs[r + 1].start;
    } else if (takeBefore) {
      frames[runs[r].start - 1] = frames[runs[r].start];
      --runs[r - 1].length;
      --runs[r].start;
      ++runs[r].length;
    }
  }
}

std::vector<int> ExposeFrames(const std::vector<TimedShape>& shapes,
                              const std::vector<double>& bounds, const std::vector<int>& frames,
                              int exposure, const ShapeRoles& roles) {
  if (exposure <= 1) return frames;
  std::vector<int> out(frames.size(), roles.rest);
  std::size_t cursor = 0;
  const auto step = static_cast<std::size_t>(exposure);
  for (std::size_t k = 0; k < frames.size(); k += step) {
    const std::size_t end = std::min(frames.size(), k + step);
    int shape = LongestShape(shapes, bounds[k], bounds[end], roles.rest, cursor);
    for (std::size_t j = k; j < end; ++j) {
      if (roles.IsClosure(frames[j])) {
        shape = frames[j];
        break;
      }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(k),
              out.begin() + static_cast<std::ptrdiff_t>(end), shape);
  }
  return out;
}

std::vector<FrameKey> KeysOfFrames(const std::vector<int>& frames, int firstFrame) {
  std::vector<FrameKey> keys;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (k == 0 || frames[k] != frames[k - 1]) {
      keys.push_back({firstFrame + static_cast<int>(k), frames[k]});
    }
  }
  return keys;
}

std::vector<FrameKey> ApplyLead(const std::vector<FrameKey>& keys, int lead, int firstFrame) {
  std::vector<FrameKey> out;
  for (const FrameKey& key : keys) {
    const int frame = std::max(firstFrame, key.frame - lead);
    if (!out.empty() && out.back().frame == frame) {
      out.back().shape = key.shape;
    } else {
      out.push_back({frame, key.shape});
    }
  }
  // Two equal shapes may now meet where the one between them collapsed.
  std::vector<FrameKey> merged;
  for (const FrameKey& key : out) {
    if (merged.empty() || merged.back().shape != key.shape) merged.push_back(key);
  }
  return merged;
}

}  // namespace lipsync
