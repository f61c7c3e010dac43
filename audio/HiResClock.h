#pragma once

#include <cstdint>

// Measures play time from a monotonic counter.
class HiResClock {
 public:
  HiResClock();
  void Start();
  // Seconds since the last Start (since a start count of 0 when never started).
  double Elapsed();
  // The counter itself (nanoseconds, monotonic): the sound device stamps its position with it.
  static std::int64_t Now();

  std::int64_t startCount = 0;
  std::int64_t nowCount = 0;
  std::int64_t frequency = 0;
};
