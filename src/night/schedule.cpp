/*
 * Picks the next step to start from the stores' state, the busy flags of the lines and a queue of
 * store numbers for the desk. It starts nothing itself: the caller takes and frees lines and
 * updates the stores, and each later choice depends on that.
 */
#include "night/schedule.h"

#include <algorithm>

namespace kv::night {

// `config` is kept by reference and must outlive the schedule.
Schedule::Schedule(const NightConfig& config, std::size_t lines) : config_(config), busy_(lines, false) {}

bool Schedule::polls_first() const { return !config_.jobs.empty() && is_poll(config_.jobs[0]); }

void Schedule::enqueue_desk(int store) {
  // A store already queued keeps its place and is not added twice.
  if (std::find(desk_.begin(), desk_.end(), store) == desk_.end()) desk_.push_back(store);
}

void Schedule::queue_first_desk_jobs(std::vector<StoreNight>& stores) {
  if (polls_first()) return;
  for (auto& s : stores)
    if (s.next == 0 && !s.queued_first && !s.stopped) {
      // Marks the store so that a repeated call does not queue it again after it has left the
      // queue.
      s.queued_first = true;
      enqueue_desk(s.store);
    }
}

bool Schedule::first_calls_outstanding(const std::vector<StoreNight>& stores, bool first_call_running) const {
  for (const auto& s : stores)
    if (!s.stopped && s.calls == 0 && s.next == 0 && polls_first()) return true;
  return first_call_running;
}

// A store wired to its own port is polled only there.
bool Schedule::may_use(const StoreNight& s, std::size_t line) const {
  auto pin = config_.store_lines.find(s.store);
  return pin == config_.store_lines.end() || static_cast<std::size_t>(pin->second - 1) == line;
}

StoreNight* Schedule::next_poll(std::vector<StoreNight>& stores, std::size_t line, bool first_call_running) const {
  for (auto& s : stores)
    if (!s.stopped && !s.running && s.next == 0 && s.calls == 0 && polls_first() && may_use(s, line)) return &s;
  // A first call waiting for its own busy port also holds back second calls, even when this line
  // is free.
  if (first_calls_outstanding(stores, first_call_running)) return nullptr;
  for (auto& s : stores)
    if (!s.stopped && !s.running && s.waiting_second_call && may_use(s, line)) return &s;
  return nullptr;
}

bool Schedule::poll_ready(std::vector<StoreNight>& stores, bool first_call_running) const {
  for (std::size_t line = 0; line < busy_.size(); ++line)
    if (!busy_[line] && next_poll(stores, line, first_call_running)) return true;
  return false;
}

// The pointer returned points into `stores`, so the vector must not be resized while it is in use.
StoreNight* Schedule::next_desk(std::vector<StoreNight>& stores) {
  while (!desk_.empty()) {
    const int number = desk_.front();
    desk_.pop_front();
    auto it = std::find_if(stores.begin(), stores.end(), [&](const StoreNight& s) { return s.store == number; });
    if (it == stores.end()) continue;
    StoreNight& s = *it;
    // The store may have changed since it was queued; an entry that no longer fits is dropped, and
    // the search goes on.
    if (s.stopped || s.running || s.next >= config_.jobs.size() || is_poll(config_.jobs[s.next])) continue;
    return &s;
  }
  return nullptr;
}

}  // namespace kv::night
