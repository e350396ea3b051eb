/*
 * Runs run_rque and run_dque in a fake environment and judges them by their return value, the
 * launcher's recorded calls, the shared block and the files left behind. Each program does one
 * step and hands on to another, so a test calls it once for each hand-over. For run_dque the place
 * in the queue lives in KVDQUE between calls, while the block brings in the result of the job
 * before.
 */
#include "queue/companions.h"

#include <gtest/gtest.h>

#include "frame/block_file.h"
#include "support/fake_env.h"

namespace kv::tools {
namespace {

using testing::FakeEnv;

class Companions : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.chdir_into();
    block.run_state = 2;
    block.store_number = 3;
    block.next_program = "kv0close";
  }
  FakeEnv fake;
  Block block;
};

TEST_F(Companions, RqueEndsTheReportRequestAndHandsOnToTheNextProgram) {
  struct Case {
    const char* field3;
    const char* after;
  };
  // Only one leading star is taken off, so "**" leaves "*", and text without a star stays as it
  // was.
  for (const Case& c :
       {Case{"*", ""}, Case{"*WEEKLY", "WEEKLY"}, Case{"NOSTAR", "NOSTAR"}, Case{"", ""}, Case{"**", "*"}}) {
    fake.launcher.calls.clear();
    block.store_table[3][3] = c.field3;
    EXPECT_EQ(run_rque(fake.env, block), 0);
    EXPECT_EQ(block.store_table[3][3], c.after) << c.field3;
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, "kv0close");
    // The launched program gets its block from the file, so the changed field must be saved there
    // and not just held in memory.
    EXPECT_EQ(load_block(fake.files(), fake.env.block_path), block);
  }
}

TEST_F(Companions, QueueFileRoundTripsAndRejectsNonsense) {
  QueueState state{{1, 2}, {"KV0PNCR3", "KV0DNCR3"}, "0104", "1988", 3, {"store 1 KV0PNCR3 poll_result=Y"}};
  const QueueState back = parse_queue(format_queue(state));
  EXPECT_EQ(back.stores, state.stores);
  EXPECT_EQ(back.jobs, state.jobs);
  EXPECT_EQ(back.poll_date, "0104");
  EXPECT_EQ(back.year_text, "1988");
  EXPECT_EQ(back.step, 3);
  EXPECT_EQ(back.done, state.done);
  // Each text breaks one rule: store numbers out of range at either end, a store that is no
  // number, an unknown key, a line without "=", and an empty number.
  for (const char* bad : {"stores=0\n", "stores=33\n", "stores=x\n", "colour=red\n", "just words\n", "step=\n"})
    EXPECT_THROW(parse_queue(bad), std::invalid_argument) << bad;
}

TEST_F(Companions, DqueRunsEveryJobForEveryStoreThenReturnsToTheMenu) {
  fake.write_file("KVDQUE", "stores=2 5\njobs=KV0PNCR3 KV0FIN4\npoll_date=0104\nyear_text=1988\nstep=0\n");
  std::vector<std::string> seen;
  // Two stores with two jobs make four steps, and the fifth run finds the queue finished. Jobs run
  // through before the store changes: step 1 is the second job of store 2, step 2 the first job of
  // store 5.
  for (int i = 0; i < 5; ++i) {
    // The result present at the start of a run belongs to the job launched by the run before. Y1
    // is therefore logged for the first job, and Y0 appears nowhere because nothing had run yet.
    block.poll_result = "Y" + std::to_string(i);
    EXPECT_EQ(run_dque(fake.env, block), 0);
    ASSERT_EQ(fake.launcher.calls.size(), static_cast<std::size_t>(i + 1));
    seen.push_back(fake.launcher.calls.back().name + "@" + std::to_string(static_cast<int>(block.store_number)));
    if (i < 4) {
      EXPECT_EQ(block.next_program, "kv0dque");
      EXPECT_EQ(block.poll_date, "0104");
      EXPECT_EQ(block.year_text, "1988");
      EXPECT_EQ(block.conversion_date, "DAY0104");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"KV0PNCR3@2", "KV0FIN4@2", "KV0PNCR3@5", "KV0FIN4@5", "KV0000@5"}));
  const QueueState end = parse_queue(fake.read_file("KVDQUE"));
  EXPECT_EQ(end.step, 4);
  ASSERT_EQ(end.done.size(), 4u);
  EXPECT_EQ(end.done[0], "store 2 KV0PNCR3 poll_result=Y1");
  EXPECT_EQ(end.done[3], "store 5 KV0FIN4 poll_result=Y4");
}

TEST_F(Companions, DqueWithAStepOutsideTheQueueStopsOrEndsItCleanly) {
  // A negative step is an error: the run returns 2 and launches nothing, not even the menu.
  fake.write_file("KVDQUE", "stores=2 5\njobs=KV0PNCR3\nstep=-1\n");
  EXPECT_EQ(run_dque(fake.env, block), 2);
  EXPECT_TRUE(fake.launcher.calls.empty());
  // A step past the end, or a queue with no jobs, counts as finished: the run returns 0 and goes
  // to the menu.
  for (const char* queue : {"stores=2 5\njobs=KV0PNCR3\nstep=99\n", "stores=2 5\njobs=\nstep=0\n"}) {
    SCOPED_TRACE(queue);
    fake.launcher.calls.clear();
    fake.write_file("KVDQUE", queue);
    EXPECT_EQ(run_dque(fake.env, block), 0);
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, "KV0000");
  }
}

TEST_F(Companions, DqueWithoutQueueFileStops) { EXPECT_EQ(run_dque(fake.env, block), 2); }

}  // namespace
}  // namespace kv::tools
