#include "vTimer.h"

#include <QCoreApplication>
#include <QTimer>

struct vTimer::Impl {
  QTimer timer;
};

vTimer::vTimer() : impl(std::make_unique<Impl>()) {
  impl->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl->timer, &QTimer::timeout, [this] { TimerTick(); });
}

vTimer::~vTimer() {
  impl->timer.stop();
}

int vTimer::TimerSet(long milliseconds) {
  if (QCoreApplication::instance() == nullptr || milliseconds < 0) return 1;
  impl->timer.start(static_cast<int>(milliseconds));
  return impl->timer.isActive() ? 0 : 1;
}

void vTimer::TimerStop() {
  impl->timer.stop();
}

bool vTimer::IsRunning() const {
  return impl->timer.isActive();
}
