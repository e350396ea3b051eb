// The suite's clock: local date and time (KV_NOW sets where it starts; it
// then runs on in real time) and a monotonic clock for every elapsed time and
// time-out, which does not jump at midnight.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv::platform {

struct LocalTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;  // of the second, [0, 1)
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // Seconds on a clock that only runs forward.
  virtual double monotonic() = 0;
  // Sleeps (never spins); a fake clock just moves on.
  virtual void sleep(double seconds) = 0;
};

std::string date_text(const LocalTime& t);          // MM-DD-YYYY
std::string time_text(const LocalTime& t);          // HH:MM:SS
double seconds_since_midnight(const LocalTime& t);  // with its fraction
std::string kv_now_text(const LocalTime& t);        // YYYY-MM-DD HH:MM:SS.fff, as KV_NOW takes it
// Parses a KV_NOW value; nullopt when malformed.
std::optional<LocalTime> parse_kv_now(const std::string& text);
// The calendar time `seconds` later (earlier when negative); local time is
// taken as a plain calendar without daylight saving jumps.
LocalTime add_seconds(const LocalTime& t, double seconds);

// The system clock, started at `start` when given (KV_NOW).
std::unique_ptr<Clock> make_system_clock(std::optional<LocalTime> start);

}  // namespace kv::platform
