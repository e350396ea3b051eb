/*
 * Walks a store through the job list, applying each logged result as if the step had just ended,
 * until a step has no record, must run again or does not let the store advance.
 */
#include "night/replay.h"

#include <algorithm>

#include "night/step_outcome.h"

namespace kv::night {

void replay_store(StoreNight& s, const JournalState& state, const NightConfig& config, InterruptedSteps& interrupted) {
  while (s.next < config.jobs.size()) {
    const std::string& job = config.jobs[s.next];
    const bool poll = is_poll(job);
    StepKey key{s.store, job, poll ? std::max(s.calls, 1) : 0};
    auto it = state.steps.find(key);
    if (poll && it != state.steps.end() && key.call == 1 && it->second.event != StepEvent::Started) {
      // Call 1 ended; call 2 may have followed.
      StepKey second{s.store, job, 2};
      if (auto it2 = state.steps.find(second); it2 != state.steps.end()) {
        key = second;
        it = it2;
      }
    }
    if (it == state.steps.end()) return;
    // Restores the call count, so a second call found in the log is not placed again.
    if (poll) s.calls = key.call;
    if (it->second.event == StepEvent::Started) {
      if (!interrupted.resolve(s, key)) return;
      // No ++s.next here: resolve() has already moved the store past the step.
      continue;
    }
    const StepOutcome outcome = recorded_outcome(key, it->second, config);
    apply_outcome(s, key, outcome);
    if (outcome.move != StoreMove::Advance) return;
    ++s.next;
  }
}

bool waits_for_desk(const StoreNight& s, const NightConfig& config) {
  // A store still at job 0 is left out; Schedule::queue_first_desk_jobs queues that one.
  return !s.stopped && !s.waiting_second_call && s.next < config.jobs.size() && s.next > 0;
}

}  // namespace kv::night
