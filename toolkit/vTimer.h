#pragma once

#include <memory>

// A periodic timer whose ticks arrive on the GUI thread.
class vTimer {
 public:
  vTimer();
  virtual ~vTimer();
  vTimer(const vTimer&) = delete;
  vTimer& operator=(const vTimer&) = delete;

  // 0 when the timer runs with the interval, non-zero when it cannot be started.
  int TimerSet(long milliseconds);
  void TimerStop();
  bool IsRunning() const;
  virtual void TimerTick() {}

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
