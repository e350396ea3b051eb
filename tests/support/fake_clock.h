// A clock that only moves when told: sleep(s) and advance(s) move the date
// and time and the monotonic clock together.
#pragma once

#include "platform/clock/clock.h"

namespace kv::testing {

class FakeClock : public platform::Clock {
 public:
  // 1988-01-04 10:00:00 (a Monday), monotonic 1000.0.
  FakeClock() : FakeClock(platform::LocalTime{1988, 1, 4, 10, 0, 0, 0}) {}
  explicit FakeClock(platform::LocalTime start) : base_(start) {}

  platform::LocalTime now() override { return platform::add_seconds(base_, mono_ - base_mono_); }
  double monotonic() override { return mono_; }
  void sleep(double seconds) override {
    ++sleeps_;
    if (seconds > 0) {
      mono_ += seconds;
      slept_ += seconds;
    }
  }

  void advance(double seconds) { mono_ += seconds; }
  // The date and time from now on; the monotonic clock keeps its value.
  void set_now(platform::LocalTime t) {
    base_ = t;
    base_mono_ = mono_;
  }
  // Seconds and calls spent in sleep().
  double slept() const { return slept_; }
  int sleeps() const { return sleeps_; }

 private:
  platform::LocalTime base_;
  double mono_ = 1000.0;
  double base_mono_ = 1000.0;
  double slept_ = 0;
  int sleeps_ = 0;
};

}  // namespace kv::testing
