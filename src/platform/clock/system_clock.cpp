// The real clock: CLOCK_MONOTONIC for elapsed time; the local date and time
// from the system, or from KV_NOW running on by the monotonic clock.
#include <time.h>

#include <cerrno>
#include <ctime>

#include "platform/clock/clock.h"
#include "platform/clock/monotonic.h"

namespace kv::platform {
namespace {

LocalTime system_local_time() {
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays in its minute
  t.fraction = ts.tv_nsec / 1e9;
  return t;
}

class SystemClock : public Clock {
 public:
  explicit SystemClock(std::optional<LocalTime> start) : start_(start), base_(monotonic_seconds()) {}

  LocalTime now() override {
    if (!start_) return system_local_time();
    return add_seconds(*start_, monotonic_seconds() - base_);
  }

  double monotonic() override { return monotonic_seconds(); }

  void sleep(double seconds) override {
    if (!(seconds > 0)) return;
    // An absolute deadline, so that signals do not stretch the sleep.
    const timespec deadline = timespec_of(monotonic_seconds() + seconds);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
  }

 private:
  std::optional<LocalTime> start_;
  double base_;
};

}  // namespace

std::unique_ptr<Clock> make_system_clock(std::optional<LocalTime> start) {
  return std::make_unique<SystemClock>(start);
}

}  // namespace kv::platform
