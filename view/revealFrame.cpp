#include "revealFrame.h"

#include <algorithm>

SheetPlace RevealFrame(int frame, int firstFrame, int frameCount, int cells) {
  if (frame >= firstFrame && frame < firstFrame + cells) return {firstFrame, frame - firstFrame};
  const int lastFirst = std::max(0, frameCount - (cells - 1));
  const int first = std::clamp(frame - cells / 2, 0, lastFirst);
  return {first, std::clamp(frame - first, 0, cells - 1)};
}
