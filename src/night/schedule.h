// Which step of the night starts next: polls on every free line, first
// calls before any second call, a store wired to its own port only there;
// the other jobs of up to desk_jobs stores at once, in the order their
// stores became ready.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "night/night_config.h"
#include "night/night_summary.h"

namespace kv::night {

class Schedule {
 public:
  Schedule(const NightConfig& config, std::size_t lines);

  std::size_t lines() const { return busy_.size(); }
  bool line_busy(std::size_t line) const { return busy_[line]; }
  void take_line(std::size_t line) { busy_[line] = true; }
  void free_line(std::size_t line) { busy_[line] = false; }

  // A store whose next job is not a poll waits for the desk.
  void enqueue_desk(int store);
  bool desk_waiting() const { return !desk_.empty(); }
  // Stores without a poll in the job list start at the desk.
  void queue_first_desk_jobs(std::vector<StoreNight>& stores);

  // The store to call on a free line, or none. `first_call_running`: a
  // first call is still under way on some line (second calls wait for it).
  StoreNight* next_poll(std::vector<StoreNight>& stores, std::size_t line, bool first_call_running) const;
  bool poll_ready(std::vector<StoreNight>& stores, bool first_call_running) const;
  // The next store whose desk job can start, taken off the queue; none when
  // the queue holds no such store any more.
  StoreNight* next_desk(std::vector<StoreNight>& stores);

 private:
  bool first_calls_outstanding(const std::vector<StoreNight>& stores, bool first_call_running) const;
  bool may_use(const StoreNight& s, std::size_t line) const;
  bool polls_first() const;

  const NightConfig& config_;
  std::vector<bool> busy_;
  std::deque<int> desk_;
};

}  // namespace kv::night
