// A stopped night's state log read back: each store where the log left it.
#include "night/replay.h"

#include <gtest/gtest.h>

namespace kv::night {
namespace {

// Answers for the steps the log shows started and never ended.
class Interrupted : public InterruptedSteps {
 public:
  // Set before the log is replayed, since resolve is called during the replay. Left false, every
  // question is answered "did not end".
  bool ended = false;
  std::vector<StepKey> asked;
  // A true answer also moves the store past the step here, so replay must not advance it again: in
  // the last test next goes from 1 to 2, not 3.
  bool resolve(StoreNight& s, const StepKey& key) override {
    asked.push_back(key);
    if (ended) ++s.next;
    return ended;
  }
};

// The log lines name store 1, so the store number is set before replaying. The caller keeps
// interrupted and can look at what was asked afterwards.
StoreNight replayed(const std::string& log, Interrupted& interrupted) {
  NightConfig config;
  StoreNight s;
  s.store = 1;
  replay_store(s, read_journal(log), config, interrupted);
  return s;
}

// Ends in a space to part the time from the word "store". Being a plain pointer, it needs a
// std::string on one side of each +.
constexpr const char* kT = "1988-01-04 23:30:00.000 ";

TEST(Replay, AStoreStandsAfterEveryStepItsLogShowsEnded) {
  Interrupted interrupted;
  const std::string log = std::string(kT) + "store 1 KV0PNCR3 call 1 done N\n" + kT +
                          "store 1 KV0PNCR3 call 2 done Y\n" + kT + "store 1 KV0DNCR3 done\n";
  StoreNight s = replayed(log, interrupted);
  EXPECT_EQ(s.calls, 2);
  EXPECT_EQ(s.poll_result, "Y");
  // next indexes the job list: call 1's N leaves it at 0, call 2's Y makes it 1, and KV0DNCR3 done
  // makes it 2.
  EXPECT_EQ(s.next, 2u);
  EXPECT_FALSE(s.stopped);
  EXPECT_TRUE(interrupted.asked.empty());
  EXPECT_TRUE(waits_for_desk(s, NightConfig{}));
}

TEST(Replay, AFailedFirstCallWaitsForItsSecondAndAFailedJobStopsTheStore) {
  Interrupted interrupted;
  StoreNight waiting = replayed(std::string(kT) + "store 1 KV0PNCR3 call 1 failed: ended by signal 9\n", interrupted);
  EXPECT_TRUE(waiting.waiting_second_call);
  EXPECT_EQ(waiting.next, 0u);
  EXPECT_FALSE(waits_for_desk(waiting, NightConfig{}));

  StoreNight stopped =
      replayed(std::string(kT) + "store 1 KV0PNCR3 call 1 done Y\n" + kT + "store 1 KV0DNCR3 failed: exit status 1\n",
               interrupted);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.why, "KV0DNCR3 did not come back: exit status 1");
}

TEST(Replay, AStepStartedAndNeverEndedIsAskedAboutAndTheStoreGoesOnOnlyWhenItEnded) {
  const std::string log = std::string(kT) + "store 1 KV0PNCR3 call 1 done Y\n" + kT + "store 1 KV0DNCR3 started\n";
  Interrupted again;
  StoreNight rerun = replayed(log, again);
  ASSERT_EQ(again.asked.size(), 1u);
  EXPECT_EQ(again.asked[0].job, "KV0DNCR3");
  EXPECT_EQ(rerun.next, 1u);

  Interrupted found;
  found.ended = true;
  StoreNight ended = replayed(log, found);
  EXPECT_EQ(ended.next, 2u);
}

}  // namespace
}  // namespace kv::night
