// Timing two pieces of work side by side, so that load from elsewhere on a
// noisy machine falls on both and their ratio stays meaningful.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>

namespace tandrel::bench {

// Seconds per call of a and of b: rounds of about 20 ms each, alternating
// between the two; the best round of each counts.
template <class A, class B>
std::pair<double, double> SecondsPerCall(A&& a, B&& b, int rounds = 9) {
  using Clock = std::chrono::steady_clock;
  auto calibrate = [](auto& fn) {
    long iterations = 1;
    for (;;) {
      const auto start = Clock::now();
      for (long i = 0; i < iterations; ++i) fn();
      if (Clock::now() - start > std::chrono::milliseconds(20)) return iterations;
      iterations *= 2;
    }
  };
  auto round = [](auto& fn, long iterations) {
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) fn();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count() / static_cast<double>(iterations);
  };
  const long na = calibrate(a);
  const long nb = calibrate(b);
  double bestA = 1e30;
  double bestB = 1e30;
  for (int r = 0; r < rounds; ++r) {
    bestA = std::min(bestA, round(a, na));
    bestB = std::min(bestB, round(b, nb));
  }
  return {bestA, bestB};
}

}  // namespace tandrel::bench
