#include "night/replay.h"

#include <algorithm>

#include "night/step_outcome.h"

namespace kv::night {

namespace {

// The call the store's poll stands at: the last that came back with "Y"
// (a later one was a morning's call of a store already finished), else the
// last one the log or the night's files know of.
StepKey poll_key(const StoreNight& s, const std::string& job, const JournalState& state,
                 InterruptedSteps& interrupted) {
  int last = std::max(s.calls, 1), last_good = 0;
  for (int call = 1;; ++call) {
    const StepKey key{s.store, job, call};
    const auto it = state.steps.find(key);
    StoreNight probe = s;
    const bool known = it != state.steps.end() || (call > 1 && interrupted.left_its_end(probe, key));
    if (!known) {
      if (call > 1) break;
      continue;
    }
    last = std::max(last, call);
    if (it != state.steps.end() && it->second.event == StepEvent::Done && it->second.detail == "Y") last_good = call;
  }
  return {s.store, job, last_good ? last_good : last};
}

}  // namespace

void replay_store(StoreNight& s, const JournalState& state, const NightConfig& config, InterruptedSteps& interrupted) {
  while (s.next < config.jobs.size()) {
    const std::string& job = config.jobs[s.next];
    const bool poll = is_poll(job);
    const StepKey key = poll ? poll_key(s, job, state, interrupted) : StepKey{s.store, job, 0};
    const auto it = state.steps.find(key);
    if (it == state.steps.end()) {
      // No line of it: a log cut short is mended from what the step left.
      if (!interrupted.left_its_end(s, key)) return;
      if (poll) s.calls = std::max(s.calls, key.call);
      if (!interrupted.resolve(s, key)) return;
      continue;
    }
    if (poll) s.calls = key.call;
    if (it->second.event == StepEvent::Started) {
      if (!interrupted.resolve(s, key)) return;
      continue;
    }
    const StepOutcome outcome = recorded_outcome(key, it->second, config);
    if (outcome.move == StoreMove::Retry) {
      // The step runs again: a call the night's files failed is not a call.
      if (poll) {
        s.calls = key.call - 1;
        s.waiting_second_call = key.call > 1;
      }
      return;
    }
    apply_outcome(s, key, outcome);
    if (outcome.move != StoreMove::Advance) return;
    ++s.next;
  }
}

bool waits_for_desk(const StoreNight& s, const NightConfig& config) {
  return !s.stopped && !s.waiting_second_call && s.next < config.jobs.size() && s.next > 0;
}

}  // namespace kv::night
