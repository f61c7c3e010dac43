#include "HiResClock.h"

#include <chrono>

namespace {

std::int64_t Counter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

HiResClock::HiResClock() : frequency(1'000'000'000) {}

void HiResClock::Start() {
  startCount = Counter();
}

double HiResClock::Elapsed() {
  nowCount = Counter();
  return static_cast<double>(nowCount - startCount) / static_cast<double>(frequency);
}
