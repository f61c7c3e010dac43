#pragma once

// Where the sheet stands: the first visible frame and the cursor cell.
struct SheetPlace {
  int firstFrame;
  int cell;
};

// The place that shows `frame` under the cursor: the window stays when the frame is visible;
// otherwise the frame comes to the centre cell, as near as the recording's ends allow, with the
// window kept within 0 to max(0, frameCount - (cells - 1)).
SheetPlace RevealFrame(int frame, int firstFrame, int frameCount, int cells);
