// What a step that ended means for its store: the state log's line for it
// and where the store's night goes next. The same rule reads a step's end
// as the night saw it and as a stopped night's state log recorded it.
#pragma once

#include <string>

#include "night/night_config.h"
#include "night/night_journal.h"
#include "night/night_summary.h"

namespace kv::night {

enum class StoreMove {
  Advance,     // on to the store's next job
  SecondCall,  // the call failed; the store is called again at the end
  Stop,        // the store's night ends here
  Retry,       // the night's own files failed the step: it runs again when the night is started again
};

// The state log's reason for a step that the night's own files failed.
inline constexpr const char* kNightFilesFailure = "the night's own files failed";

// What the night found when a step's chain ended.
// Only the step's own: the return file, its block, its chain's end and its
// error record (night/step_errors.h); never the shared KVDELOG, which the
// polls beside it write too.
struct StepEvidence {
  bool returned = false;            // the chain came back to kv0dque
  std::string why;                  // why it did not
  std::string poll_result;          // the block's poll result, after a poll
  std::string error;                // the step's error record in words; empty: it has none
  bool night_files_failed = false;  // the return leg could not write the night's return file
};

struct StepOutcome {
  StepEvent event = StepEvent::Done;  // as the state log records it
  std::string detail;
  StoreMove move = StoreMove::Advance;
  std::string stop_reason;
  std::string poll_result;  // polls: "Y" or "N"
  bool closed = false;
};

StepOutcome step_outcome(const StepKey& key, const StepEvidence& evidence, const NightConfig& config);
// The outcome of a step whose end the state log holds (not a "started").
StepOutcome recorded_outcome(const StepKey& key, const StepRecord& record, const NightConfig& config);

// Marks the store with the outcome; an Advance leaves moving on to the caller.
// A Retry stops the store for this run of the night.
void apply_outcome(StoreNight& store, const StepKey& key, const StepOutcome& outcome);

}  // namespace kv::night
