// What a step's end means for its store, as the night sees it and as a
// stopped night's state log recorded it: both readings must agree, or a
// night started again would put a store elsewhere than the night it goes on.
#include "night/step_outcome.h"

#include <gtest/gtest.h>

namespace kv::night {
namespace {

struct Case {
  const char* name;
  StepKey key;
  StepEvidence evidence;
  bool second_call;
  StepEvent event;
  const char* detail;
  StoreMove move;
  const char* stop_reason;
  bool closed;
  bool errors_logged;
};

const Case kCases[] = {
    {"PollThatGotItsTables",
     {1, "KV0PNCR3", 1},
     {true, "", "Y", false},
     true,
     StepEvent::Done,
     "Y",
     StoreMove::Advance,
     "",
     false,
     false},
    {"FirstCallUnsuccessfulIsCalledAgain",
     {1, "KV0PNCR3", 1},
     {true, "", "N", false},
     true,
     StepEvent::Done,
     "N",
     StoreMove::SecondCall,
     "",
     false,
     false},
    {"FirstCallKilledIsCalledAgain",
     {1, "KV0PNCR3", 1},
     {false, "ended by signal 9", "Y", false},
     true,
     StepEvent::Failed,
     "ended by signal 9",
     StoreMove::SecondCall,
     "",
     false,
     false},
    {"SecondCallUnsuccessfulStops",
     {1, "KV0PNCR3", 2},
     {true, "", "N", false},
     true,
     StepEvent::Done,
     "N",
     StoreMove::Stop,
     "poll failed",
     false,
     false},
    {"NoSecondCallWhenTheSettingsSayNo",
     {1, "KV0PNCR3", 1},
     {true, "", "N", false},
     false,
     StepEvent::Done,
     "N",
     StoreMove::Stop,
     "poll failed",
     false,
     false},
    {"ConversionThatCameBack",
     {2, "KV0DNCR3", 0},
     {true, "", "", false},
     true,
     StepEvent::Done,
     "",
     StoreMove::Advance,
     "",
     false,
     false},
    {"ConversionThatLoggedAnError",
     {2, "KV0DNCR3", 0},
     {true, "", "", true},
     true,
     StepEvent::Done,
     "with an error in KVDELOG",
     StoreMove::Advance,
     "",
     false,
     true},
    {"ConversionThatDidNotComeBack",
     {2, "KV0DNCR3", 0},
     {false, "exit status 1", "", false},
     true,
     StepEvent::Failed,
     "exit status 1",
     StoreMove::Stop,
     "KV0DNCR3 did not come back",
     false,
     false},
    {"CloseMarksTheStoreClosed",
     {3, "kv0close", 0},
     {true, "", "", false},
     true,
     StepEvent::Done,
     "",
     StoreMove::Advance,
     "",
     true,
     false},
};

class StepOutcomes : public ::testing::TestWithParam<Case> {};

TEST_P(StepOutcomes, TheEndSeenAndTheEndRecordedLeaveTheStoreAlike) {
  const Case& c = GetParam();
  NightConfig config;
  config.second_call = c.second_call;
  const StepOutcome seen = step_outcome(c.key, c.evidence, config);
  EXPECT_EQ(seen.event, c.event);
  EXPECT_EQ(seen.detail, c.detail);
  EXPECT_EQ(seen.move, c.move);
  EXPECT_EQ(seen.stop_reason, c.stop_reason);
  EXPECT_EQ(seen.closed, c.closed);
  EXPECT_EQ(seen.errors_logged, c.errors_logged);

  const StepOutcome recorded = recorded_outcome(c.key, StepRecord{seen.event, seen.detail}, config);
  EXPECT_EQ(recorded.move, seen.move);
  EXPECT_EQ(recorded.stop_reason, seen.stop_reason);
  EXPECT_EQ(recorded.poll_result, seen.poll_result);
  EXPECT_EQ(recorded.closed, seen.closed);
  EXPECT_EQ(recorded.errors_logged, seen.errors_logged);

  StoreNight a, b;
  apply_outcome(a, c.key, seen);
  apply_outcome(b, c.key, recorded);
  EXPECT_EQ(a.stopped, c.move == StoreMove::Stop);
  EXPECT_EQ(a.waiting_second_call, c.move == StoreMove::SecondCall);
  EXPECT_EQ(a.why, b.why);
  EXPECT_EQ(a.poll_result, b.poll_result);
  EXPECT_EQ(a.closed, b.closed);
  EXPECT_EQ(a.errors_logged, b.errors_logged);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepOutcomes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::night
