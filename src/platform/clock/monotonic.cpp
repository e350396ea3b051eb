#include "platform/clock/monotonic.h"

#include <cmath>

namespace kv::platform {
namespace {

// Far beyond any wait of the suite, and well inside time_t.
constexpr double kLongestSpan = 1e9;

}  // namespace

double monotonic_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

timespec timespec_of(double seconds) {
  if (!(seconds > 0)) return timespec{};
  if (seconds > kLongestSpan) seconds = kLongestSpan;
  const double whole = std::floor(seconds);
  long nanos = static_cast<long>((seconds - whole) * 1e9);
  if (nanos > 999'999'999L) nanos = 999'999'999L;
  return timespec{static_cast<time_t>(whole), nanos};
}

}  // namespace kv::platform
