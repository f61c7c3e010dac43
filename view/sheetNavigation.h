#pragma once

// The rules that move the ten-frame window over the recording. Each works on SheetState and
// says whether it took effect; the command window follows it with the drawing calls.

struct StepOutcome {
  int cell;       // the cell the cursor goes to
  bool scrolled;  // firstFrame changed
};

// Left (-1) or Right (+1): the cursor moves inside the window, or the window scrolls by one.
StepOutcome StepCursor(int delta);
bool PageBack();
bool PageForward();
void GotoStart();
bool GotoEnd();
// Puts `frame` under the cursor in cell 5 where the recording allows it.
void CentreOnFrame(int frame);
