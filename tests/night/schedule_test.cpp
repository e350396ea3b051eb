// Which store the night calls or starts next.
#include "night/schedule.h"

#include <gtest/gtest.h>

namespace kv::night {
namespace {

// Every store starts from default state, in the order listed. The tests then set calls, next and
// the flags by hand, as the night would after each step.
std::vector<StoreNight> stores(std::initializer_list<int> numbers) {
  std::vector<StoreNight> out;
  for (int n : numbers) {
    StoreNight s;
    s.store = n;
    out.push_back(s);
  }
  return out;
}

// Stands 0 for "no store to start", so no test may number a store 0.
int number(const StoreNight* s) { return s ? s->store : 0; }

TEST(Schedule, FirstCallsInStoreOrderThenSecondCallsOnlyOnceNoFirstCallIsLeft) {
  NightConfig config;
  Schedule schedule(config, 2);
  auto night = stores({1, 2, 3});
  EXPECT_EQ(number(schedule.next_poll(night, 0, false)), 1);
  night[0].calls = 1;
  night[0].waiting_second_call = true;
  EXPECT_EQ(number(schedule.next_poll(night, 0, false)), 2);
  night[1].calls = 1;
  night[1].running = true;
  night[2].calls = 1;
  // Store 3 is past its poll and owes no call, which leaves only store 1's second call to hand
  // out.
  night[2].next = 1;
  // Store 2's first call is still under way: store 1's second call waits.
  EXPECT_EQ(number(schedule.next_poll(night, 1, true)), 0);
  EXPECT_FALSE(schedule.poll_ready(night, true));
  EXPECT_EQ(number(schedule.next_poll(night, 1, false)), 1);
  // Stopping wins over a second call still marked as waiting.
  night[0].stopped = true;
  EXPECT_EQ(number(schedule.next_poll(night, 1, false)), 0);
}

TEST(Schedule, AStoreWiredToItsOwnPortIsCalledOnlyOnIt) {
  NightConfig config;
  config.store_lines = {{1, 2}};
  Schedule schedule(config, 2);
  auto night = stores({1, 2});
  EXPECT_EQ(number(schedule.next_poll(night, 0, false)), 2);
  EXPECT_EQ(number(schedule.next_poll(night, 1, false)), 1);
}

TEST(Schedule, TheDeskTakesStoresInTheOrderTheyBecameReadyAndSkipsThoseThatCannotStart) {
  NightConfig config;
  Schedule schedule(config, 1);
  auto night = stores({1, 2, 3});
  for (auto& s : night) s.next = 1;
  night[1].stopped = true;
  schedule.enqueue_desk(3);
  // A stopped store may sit in the queue; it is dropped when its turn comes, so the desk gets 3,
  // then 1, then none.
  schedule.enqueue_desk(2);
  schedule.enqueue_desk(1);
  schedule.enqueue_desk(3);  // queued once
  EXPECT_EQ(number(schedule.next_desk(night)), 3);
  EXPECT_EQ(number(schedule.next_desk(night)), 1);
  EXPECT_EQ(number(schedule.next_desk(night)), 0);
  EXPECT_FALSE(schedule.desk_waiting());
}

TEST(Schedule, WithoutAPollInTheListEveryStoreStartsAtTheDeskOnce) {
  NightConfig config;
  // With no poll at index 0, no finished call would ever bring a store to the desk, so the first
  // desk jobs have to be queued outright.
  config.jobs = {"KV0DNCR3", "KV0CLOSE"};
  Schedule schedule(config, 1);
  auto night = stores({1, 2});
  schedule.queue_first_desk_jobs(night);
  // Repeating this must add nothing, or a third next_desk would hand out a store again instead of
  // none.
  schedule.queue_first_desk_jobs(night);
  EXPECT_EQ(number(schedule.next_poll(night, 0, false)), 0);
  EXPECT_EQ(number(schedule.next_desk(night)), 1);
  EXPECT_EQ(number(schedule.next_desk(night)), 2);
  EXPECT_EQ(number(schedule.next_desk(night)), 0);
}

}  // namespace
}  // namespace kv::night
