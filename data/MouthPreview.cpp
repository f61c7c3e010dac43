#include "MouthPreview.h"

PreviewAction StepMouthPreview(MouthPreview& s, Pdata& track, int mode, int frame, int none) {
  if (mode < 0) {
    s.previewStarted = false;
    return {};
  }
  if (!s.previewStarted) {
    s.previewFrom = none;
    s.previewTo = none;
    track.Find(frame);
    const int k = track.findIndex;
    if (track.findKind == FindEmpty || track.findKind == FindAfter) {
      s.previewKey = -1;
      s.previewStartFrame = 0;
    } else if (track.findKind == FindBefore && k == 0) {
      s.previewKey = 0;
      s.previewStartFrame = track.KeyFrameAt(0);
      s.previewFrom = s.previewTo = track.KeyPhonemeAt(0);
      s.previewEndFrame = s.previewStartFrame + 1;
    } else if (track.findKind == FindBefore) {
      s.previewKey = k;
      s.previewFrom = track.KeyPhonemeAt(k - 1);
      s.previewTo = track.KeyPhonemeAt(k);
      s.previewStartFrame = track.KeyFrameAt(k - 1);
      s.previewEndFrame = track.KeyFrameAt(k);
    } else {
      s.previewKey = k;
      s.previewStartFrame = frame;
      s.previewEndFrame = std::int64_t{frame} + 1;
    }
    s.previewStarted = true;
  }
  if (s.previewKey < 0) return {};

  if (frame == s.previewStartFrame) {
    s.previewFrom = track.KeyPhonemeAt(s.previewKey);
    if (s.previewKey + 1 < track.KeyCount()) {
      s.previewTo = track.KeyPhonemeAt(s.previewKey + 1);
      s.previewEndFrame = track.KeyFrameAt(s.previewKey + 1);
    } else {
      s.previewTo = none;
    }
  }
  // One key at most per step, however far the frame has moved.
  if (frame > s.previewEndFrame) {
    s.previewKey += 1;
    if (s.previewKey >= track.KeyCount()) {
      s.previewKey = -1;
      s.previewFrom = s.previewTo = none;
    } else {
      s.previewStartFrame = s.previewEndFrame;
      s.previewFrom = s.previewTo;
      s.previewTo = track.KeyPhonemeAt(s.previewKey);
      s.previewEndFrame = track.KeyFrameAt(s.previewKey);
    }
  }

  const auto isPhoneme = [none](int p) { return p >= 0 && p < none; };
  if (!isPhoneme(s.previewFrom) || !isPhoneme(s.previewTo)) return {};
  if (s.previewFrom == s.previewTo) {
    PreviewAction single;
    single.kind = PreviewAction::Single;
    single.from = s.previewFrom;
    return single;
  }
  return {PreviewAction::Blend, frame,         s.previewStartFrame,
          s.previewEndFrame,    s.previewFrom, s.previewTo};
}

bool BlendOutline(const ShapePoint a[6], const ShapePoint b[6], std::int64_t frame,
                  std::int64_t startFrame, std::int64_t endFrame, ShapePoint out[6]) {
  const std::int64_t span = endFrame - startFrame;
  const std::int64_t elapsed = frame - startFrame;
  if (elapsed <= 0 || span <= 0) return false;
  for (int i = 0; i < 6; ++i) {
    // Scaling before dividing, each step in single precision.
    ShapePoint d = PointSub(b[i], a[i]);
    d = PointScale(d, static_cast<float>(elapsed));
    d = PointDiv(d, static_cast<float>(span));
    out[i] = PointAdd(a[i], d);
  }
  return true;
}
