// What a step's end means for its store, as the night sees it and as a
// stopped night's state log recorded it: both readings must agree, or a
// night started again would put a store elsewhere than the night it goes on.
#include "night/step_outcome.h"

#include <gtest/gtest.h>

namespace kv::night {
namespace {

// One row of the table: the key, evidence and setting go in, and the remaining fields are what
// must come out. A key holds store, job and call number, with call 0 for jobs that are not polls.
struct Case {
  const char* name;
  StepKey key;
  // In order: whether the program came back, how it ended if it did not, the poll's answer, and
  // the error text it left.
  StepEvidence evidence;
  bool second_call;
  StepEvent event;
  // The text logged with the event. The second reading has nothing but this, the event and the key
  // to work from, so it must carry the poll's answer or the reason for failing.
  const char* detail;
  StoreMove move;
  // Empty in every row whose move is not Stop.
  const char* stop_reason;
  bool closed;
};

// The end of the program outranks the poll's answer: a first call killed by signal 9 counts as
// failed even with a Y. Coming back is not enough either, as error text turns a conversion into a
// failure. Its "through its error path: " prefix lets the logged reading give the bare error as
// the reason, where "exit status 1" becomes "KV0DNCR3 did not come back: exit status 1". The
// lower-case kv0close row must still close its store.
const Case kCases[] = {
    {"PollThatGotItsTables",
     {1, "KV0PNCR3", 1},
     {true, "", "Y", ""},
     true,
     StepEvent::Done,
     "Y",
     StoreMove::Advance,
     "",
     false},
    {"FirstCallUnsuccessfulIsCalledAgain",
     {1, "KV0PNCR3", 1},
     {true, "", "N", ""},
     true,
     StepEvent::Done,
     "N",
     StoreMove::SecondCall,
     "",
     false},
    {"FirstCallKilledIsCalledAgain",
     {1, "KV0PNCR3", 1},
     {false, "ended by signal 9", "Y", ""},
     true,
     StepEvent::Failed,
     "ended by signal 9",
     StoreMove::SecondCall,
     "",
     false},
    {"SecondCallUnsuccessfulStops",
     {1, "KV0PNCR3", 2},
     {true, "", "N", ""},
     true,
     StepEvent::Done,
     "N",
     StoreMove::Stop,
     "poll failed",
     false},
    {"NoSecondCallWhenTheSettingsSayNo",
     {1, "KV0PNCR3", 1},
     {true, "", "N", ""},
     false,
     StepEvent::Done,
     "N",
     StoreMove::Stop,
     "poll failed",
     false},
    {"ConversionThatCameBack",
     {2, "KV0DNCR3", 0},
     {true, "", "", ""},
     true,
     StepEvent::Done,
     "",
     StoreMove::Advance,
     "",
     false},
    {"ConversionThatCameBackThroughItsErrorPathStops",
     {2, "KV0DNCR3", 0},
     {true, "", "", "KV0DNCR3 error 5 (Illegal function call) at line 130: conversion date text \"DAY1399\""},
     true,
     StepEvent::Failed,
     "through its error path: KV0DNCR3 error 5 (Illegal function call) at line 130: conversion date text \"DAY1399\"",
     StoreMove::Stop,
     "KV0DNCR3 error 5 (Illegal function call) at line 130: conversion date text \"DAY1399\"",
     false},
    {"SecondCallUnsuccessfulSaysWhy",
     {1, "KV0PNCR3", 2},
     {true, "", "N", "Dial failed: no carrier detect 50 seconds after the dial"},
     true,
     StepEvent::Done,
     "N: Dial failed: no carrier detect 50 seconds after the dial",
     StoreMove::Stop,
     "poll failed: Dial failed: no carrier detect 50 seconds after the dial",
     false},
    {"AJobWhoseProgramIsNotThere",
     {2, "KV0DNRC3", 0},
     {false, "program KV0DNRC3 not found (error 53)", "", ""},
     true,
     StepEvent::Failed,
     "program KV0DNRC3 not found (error 53)",
     StoreMove::Stop,
     "program KV0DNRC3 not found (error 53)",
     false},
    {"ConversionThatDidNotComeBack",
     {2, "KV0DNCR3", 0},
     {false, "exit status 1", "", ""},
     true,
     StepEvent::Failed,
     "exit status 1",
     StoreMove::Stop,
     "KV0DNCR3 did not come back: exit status 1",
     false},
    {"CloseMarksTheStoreClosed",
     {3, "kv0close", 0},
     {true, "", "", ""},
     true,
     StepEvent::Done,
     "",
     StoreMove::Advance,
     "",
     true},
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

  // Feeds the first reading's own event and detail back in, as the log would. From "N: Dial
  // failed..." it must recover both the answer N and the reason "poll failed: Dial failed...".
  const StepOutcome recorded = recorded_outcome(c.key, StepRecord{seen.event, seen.detail}, config);
  EXPECT_EQ(recorded.move, seen.move);
  EXPECT_EQ(recorded.stop_reason, seen.stop_reason);
  // The table has no column for the poll's answer, so the two readings are only held against each
  // other.
  EXPECT_EQ(recorded.poll_result, seen.poll_result);
  EXPECT_EQ(recorded.closed, seen.closed);

  // Two fresh stores, one moved by each reading, show that applying the outcomes also leaves the
  // same reason, answer and closed mark.
  StoreNight a, b;
  apply_outcome(a, c.key, seen);
  apply_outcome(b, c.key, recorded);
  EXPECT_EQ(a.stopped, c.move == StoreMove::Stop);
  EXPECT_EQ(a.waiting_second_call, c.move == StoreMove::SecondCall);
  EXPECT_EQ(a.why, b.why);
  EXPECT_EQ(a.poll_result, b.poll_result);
  EXPECT_EQ(a.closed, b.closed);
}

// GoogleTest builds test names from these, so each row's name must be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, StepOutcomes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::night
