#pragma once
#include <chrono>

// Nanoseconds of a clock that never goes back, for rate limits.
inline long long MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
