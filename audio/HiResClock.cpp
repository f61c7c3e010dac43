#include "HiResClock.h"

#include <chrono>

std::int64_t HiResClock::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

HiResClock::HiResClock() : frequency(1'000'000'000) {}

void HiResClock::Start() {
  startCount = Now();
}

double HiResClock::Elapsed() {
  nowCount = Now();
  return static_cast<double>(nowCount - startCount) / static_cast<double>(frequency);
}
