// A stopped night started again: each store put where the state log left
// it. A step the log shows started and never ended is handed to the night,
// which looks for what that step left behind.
#pragma once

#include "night/night_config.h"
#include "night/night_journal.h"
#include "night/night_summary.h"

namespace kv::night {

class InterruptedSteps {
 public:
  virtual ~InterruptedSteps() = default;
  // The step's chain has ended (it held the night's lock until then). True
  // when the step counts as ended (the store then stands after it); false
  // when it is to run again.
  virtual bool resolve(StoreNight& store, const StepKey& key) = 0;
};

void replay_store(StoreNight& store, const JournalState& state, const NightConfig& config,
                  InterruptedSteps& interrupted);

// The store's next job is one for the desk: it goes into the desk's queue.
bool waits_for_desk(const StoreNight& store, const NightConfig& config);

}  // namespace kv::night
