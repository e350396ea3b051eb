// The one reading of the monotonic clock, for the real devices' waits and
// time-outs: it does not jump when the date or the time of day is set.
// Job logic takes the time from a Clock (clock.h) instead, so that tests can
// move it on.
#pragma once

#include <time.h>

namespace kv::platform {

// Seconds on CLOCK_MONOTONIC.
double monotonic_seconds();

// A span of seconds as the system calls that wait take it: 0 for a span
// that is not above 0 (or not a number), at most about 30 years.
timespec timespec_of(double seconds);

}  // namespace kv::platform
