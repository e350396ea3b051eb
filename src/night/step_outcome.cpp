#include "night/step_outcome.h"

#include "night/night_files.h"

namespace kv::night {
namespace {

constexpr const char* kCloseJob = "KV0CLOSE";
// A chain that came back after its job's error path: it did not do its work.
constexpr const char* kErrorPath = "through its error path: ";
// A chain that never started says so itself.
constexpr const char* kNoProgram = "program ";

bool starts_with(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

// The summary's words for a desk step's stop, from the state log's detail:
// the same for the night that saw it and one that reads it back.
std::string stop_reason(const StepKey& key, const std::string& detail) {
  if (starts_with(detail, kErrorPath)) return detail.substr(std::char_traits<char>::length(kErrorPath));
  if (starts_with(detail, kNoProgram)) return detail;
  return key.job + " did not come back" + (detail.empty() ? "" : ": " + detail);
}

// A poll's detail is its result, then why an unsuccessful call ended:
// "N: Dial failed: ...".
StepOutcome poll_outcome(const StepKey& key, const std::string& detail, bool done, const NightConfig& config) {
  StepOutcome outcome;
  outcome.poll_result = done && detail.rfind("Y", 0) == 0 && (detail.size() == 1 || detail[1] == ':') ? "Y" : "N";
  outcome.event = done ? StepEvent::Done : StepEvent::Failed;
  outcome.detail = detail;
  std::string cause = done ? (detail.size() > 3 ? detail.substr(3) : "") : detail;
  if (outcome.poll_result == "Y") {
    outcome.move = StoreMove::Advance;
  } else if (key.call == 1 && config.second_call) {
    outcome.move = StoreMove::SecondCall;
  } else {
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = "poll failed" + (cause.empty() ? "" : ": " + cause);
  }
  return outcome;
}

// Not the store's failure: the step did not get its result to the night.
StepOutcome night_files_outcome(const std::string& detail) {
  StepOutcome outcome;
  outcome.event = StepEvent::Failed;
  outcome.detail = detail;
  outcome.move = StoreMove::Retry;
  outcome.stop_reason = std::string(kNightFilesFailure) +
                        " (is the disk of night_dir full?); start the night again once they can be written";
  return outcome;
}

}  // namespace

StepOutcome step_outcome(const StepKey& key, const StepEvidence& evidence, const NightConfig& config) {
  if (!evidence.returned && evidence.night_files_failed)
    return night_files_outcome(std::string(kNightFilesFailure) + ": " + evidence.why);
  if (is_poll(key.job)) {
    if (!evidence.returned) return poll_outcome(key, evidence.why, false, config);
    const std::string result = evidence.poll_result == "Y" ? "Y" : "N";
    return poll_outcome(key, result == "N" && !evidence.error.empty() ? "N: " + evidence.error : result, true, config);
  }
  StepOutcome outcome;
  if (!evidence.returned || !evidence.error.empty()) {
    outcome.event = StepEvent::Failed;
    if (evidence.returned)
      outcome.detail = kErrorPath + evidence.error;
    else
      outcome.detail = evidence.why + (evidence.error.empty() ? "" : " after " + evidence.error);
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = stop_reason(key, outcome.detail);
    return outcome;
  }
  outcome.event = StepEvent::Done;
  outcome.closed = same_job(key.job, kCloseJob);
  return outcome;
}

StepOutcome recorded_outcome(const StepKey& key, const StepRecord& record, const NightConfig& config) {
  if (record.event == StepEvent::Failed && record.detail.rfind(kNightFilesFailure, 0) == 0)
    return night_files_outcome(record.detail);
  if (is_poll(key.job)) return poll_outcome(key, record.detail, record.event == StepEvent::Done, config);
  StepOutcome outcome;
  outcome.event = record.event;
  outcome.detail = record.detail;
  if (record.event == StepEvent::Failed) {
    outcome.move = StoreMove::Stop;
    outcome.stop_reason = stop_reason(key, record.detail);
    return outcome;
  }
  outcome.closed = same_job(key.job, kCloseJob);
  return outcome;
}

void apply_outcome(StoreNight& s, const StepKey& key, const StepOutcome& outcome) {
  if (is_poll(key.job)) s.poll_result = outcome.poll_result;
  if (outcome.closed) s.closed = true;
  if (outcome.move == StoreMove::SecondCall) s.waiting_second_call = true;
  if (outcome.move == StoreMove::Stop || outcome.move == StoreMove::Retry) s.stop(outcome.stop_reason);
}

}  // namespace kv::night
