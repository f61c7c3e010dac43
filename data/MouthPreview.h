#pragma once

#include <cstdint>

#include "Pdata.h"
#include "ShapePoint.h"

// Where the mouth preview stands during a play; one set for the program.
struct MouthPreview {
  bool previewStarted = false;
  int previewKey = -1;
  // Wider than a key frame: one past the last possible key must not overflow.
  std::int64_t previewStartFrame = 0;
  std::int64_t previewEndFrame = 0;
  int previewFrom = 0;
  int previewTo = 0;
};

// What one preview step asks the box to show.
struct PreviewAction {
  enum Kind { Nothing, Single, Blend } kind = Nothing;
  std::int64_t frame = 0;
  std::int64_t startFrame = 0;
  std::int64_t endFrame = 0;
  int from = 0;  // the phoneme for Single
  int to = 0;
};

// One step for `frame` (a negative mode resets); `none` is the no-phoneme mark.
PreviewAction StepMouthPreview(MouthPreview& state, Pdata& track, int mode, int frame, int none);

// The outline blended from `a` (at startFrame) to `b` (at endFrame) for `frame`; false when
// the frame is not after the start or the span is empty (the box then stays empty). The
// differences are taken in 64 bits: keys may lie anywhere in the int range.
bool BlendOutline(const ShapePoint a[6], const ShapePoint b[6], std::int64_t frame,
                  std::int64_t startFrame, std::int64_t endFrame, ShapePoint out[6]);
