#include "night/step_outcome.h"

#include "night/night_files.h"

namespace kv::night {
namespace {

constexpr const char* kCloseJob = "KV0CLOSE";
constexpr const char* kErrorNote = "with an error in KVDELOG";

StepOutcome poll_outcome(const StepKey& key, std::string result, const NightConfig& config) {
  StepOutcome outcome;
  outcome.poll_result = std::move(result);
  if (outcome.poll_result == "Y") {
    outcome.move = StoreMove::Advance;
  } else if (key.call == 1 && config.second_call) {
    outcome.move = StoreMove::SecondCall;
  } else {
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = "poll failed";
  }
  return outcome;
}

}  // namespace

StepOutcome step_outcome(const StepKey& key, const StepEvidence& evidence, const NightConfig& config) {
  if (is_poll(key.job)) {
    StepOutcome outcome = poll_outcome(key, evidence.returned && evidence.poll_result == "Y" ? "Y" : "N", config);
    outcome.event = evidence.returned ? StepEvent::Done : StepEvent::Failed;
    outcome.detail = evidence.returned ? outcome.poll_result : evidence.why;
    return outcome;
  }
  StepOutcome outcome;
  if (!evidence.returned) {
    outcome.event = StepEvent::Failed;
    outcome.detail = evidence.why;
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = key.job + " did not come back";
    return outcome;
  }
  outcome.event = StepEvent::Done;
  outcome.errors_logged = evidence.error_logged;
  outcome.detail = evidence.error_logged ? kErrorNote : "";
  outcome.closed = same_job(key.job, kCloseJob);
  return outcome;
}

StepOutcome recorded_outcome(const StepKey& key, const StepRecord& record, const NightConfig& config) {
  if (is_poll(key.job)) {
    StepOutcome outcome = poll_outcome(key, record.event == StepEvent::Done ? record.detail : "N", config);
    outcome.event = record.event;
    outcome.detail = record.detail;
    return outcome;
  }
  StepOutcome outcome;
  outcome.event = record.event;
  outcome.detail = record.detail;
  if (record.event == StepEvent::Failed) {
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = key.job + " did not come back";
    return outcome;
  }
  outcome.errors_logged = record.detail.find("KVDELOG") != std::string::npos;
  outcome.closed = same_job(key.job, kCloseJob);
  return outcome;
}

void apply_outcome(StoreNight& s, const StepKey& key, const StepOutcome& outcome) {
  if (is_poll(key.job)) s.poll_result = outcome.poll_result;
  if (outcome.errors_logged) s.errors_logged = true;
  if (outcome.closed) s.closed = true;
  if (outcome.move == StoreMove::SecondCall) s.waiting_second_call = true;
  if (outcome.move == StoreMove::Stop) s.stop(outcome.stop_reason);
}

}  // namespace kv::night
