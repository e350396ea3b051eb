// CPU time of the calling thread, for tests that a wait sleeps instead of
// spinning.
#pragma once

#include <time.h>

namespace kv::testing_cpu {

inline double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace kv::testing_cpu
