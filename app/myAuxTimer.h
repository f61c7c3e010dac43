#pragma once

#include "commandIds.h"
#include "vCmdWindow.h"
#include "vTimer.h"

// The playback timer: each tick reaches the window as command 120, like a button would.
class myAuxTimer : public vTimer {
 public:
  explicit myAuxTimer(vCmdWindow* window) : window(window) {}
  void TimerTick() override { window->HandleCommand(cmdPlayTick, cmdPlayTick, C_Button); }

 private:
  vCmdWindow* window;
};
