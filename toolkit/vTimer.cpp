#include "vTimer.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

// A bare QObject timer: a tick is one timer event straight to TimerTick, without the signal and
// slot a QTimer would add to each of the thousand ticks a second of a play.
struct vTimer::Impl : QObject {
  explicit Impl(vTimer& owner) : owner(owner) {}
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id) owner.TimerTick();
  }
  vTimer& owner;
  int id = 0;
};

vTimer::vTimer() : impl(std::make_unique<Impl>(*this)) {}

vTimer::~vTimer() {
  TimerStop();
}

int vTimer::TimerSet(long milliseconds) {
  if (QCoreApplication::instance() == nullptr || milliseconds < 0) return 1;
  TimerStop();
  impl->id = impl->startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
  return impl->id != 0 ? 0 : 1;
}

void vTimer::TimerStop() {
  if (impl->id == 0) return;
  impl->killTimer(impl->id);
  impl->id = 0;
}

bool vTimer::IsRunning() const {
  return impl->id != 0;
}
