// KV0FIN4 as a whole: its screen, the files it creates, the standalone and
// queued runs, the calendar's screens and the hand-off.
#include "finpost/posting_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "finpost/screen_transcript.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"
#include "support/fake_env.h"
#include "support/kill_every_write.h"
#include "support/left_commit.h"

namespace kv::finpost {
namespace {

// Runs the whole posting job against a fake environment and judges it by what it leaves behind:
// file bytes, program launches, logged errors and printed lines. A test puts files on the fake
// disk, adjusts the block, then calls run, which refreshes the transcript; day_record then reads
// the posted day back from disk. Setup has to come before run, because the job reads the block and
// the files when it starts and changes both. The later tests cover a locked store, an unusable
// calendar, commits left half done and a kill at each write.
constexpr int kBusinessRecord = 100;  // 9 April 1988

class PostingJobTest : public ::testing::Test {
 protected:
  // Describes store 5 on the morning after its business day. The calendar is only built in memory
  // here, so a test can still choose to run without a usable one.
  PostingJobTest() {
    block.run_state = 2;
    block.data_dir = fake.dir();
    block.program_dir = "/suite/bin/";
    block.normal_fg = 7;
    block.store_number = 5;
    // Row 5 is the store number and column 7 holds its file extension; a queued run takes the
    // extension from here instead of from store_ext.
    block.store_table[5][7] = "005";
    block.next_program = "KV0000";
    block.store_ext = "005";
    fake.clock.set_now({1988, 4, 10, 6, 0, 0, 0});
    calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = calendar::parse_period_list("4-4-5", 4);
    // Records count days from 1 January, so 9 April of this leap year is 31 + 29 + 31 + 9 = 100,
    // the value of kBusinessRecord.
    plan.business_day = days::Date{1988, 4, 9};
    calendar = calendar::build_calendar(plan);
  }

  void write_calendar() { fake.write_file("KVDFIN.005", calendar); }
  // Opens the file anew for each call, so a test sees what reached the disk and not a record the
  // job held in memory.
  storefiles::FinRecord day_record(std::int64_t r = kBusinessRecord) {
    storefiles::FinFile fin(fake.files(), fake.path("KVDFIN.005"));
    return fin.read(r);
  }
  int run() {
    const int status = run_posting_job(fake.env, block);
    lines = test::transcript_lines(fake.display);
    return status;
  }
  // Feeds field 1 with the amount of POS record 2 (2315.75), field 5 with its count (143) and
  // field 27 with the amount of POS record 1 (412.5). Both names are plain register totals, so
  // whether they post depends on the run's mode.
  void post_setup() {
    storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.005"));
    pos.write(1, {"Total Labor $ 1", 0, 412.5});
    pos.write(2, {"NET SALES 3", 143, 2315.75});
    storefiles::InstructionFile instr(fake.files(), fake.path("KVDDFINB.005"));
    instr.write(1, {1, '+', 2, 'A', ""});
    instr.write(2, {5, '+', 2, 'C', ""});
    instr.write(3, {27, '+', 1, 'A', ""});
  }

  testing::FakeEnv fake;
  Block block;
  std::string calendar;
  std::vector<std::string> lines;
};

TEST_F(PostingJobTest, FreshStoreCreatesItsFilesAndPostsNothing) {
  write_calendar();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fake.read_file("KVDDFINA.005").size(), 85u * 42u);
  EXPECT_EQ(fake.read_file("KVDDFINB.005").size(), 85u * 16u);
  EXPECT_EQ(fake.read_file("KVDPOS.005"), std::string("file not defined    ") + std::string(12, '\0'));

  // Seven heading lines, one line for each of fields 1 to 84, and the closing line make 92; field
  // f is therefore at index 7 + f - 1.
  ASSERT_EQ(lines.size(), 7u + 84u + 1u);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "***BEGIN JOB KV0FIN4***",
                      "Opening field definition file...",
                      "Opening field instructions file...",
                      "Opening POS totals file...",
                      "Opening Financial totals file...",
                      "Building instruction file lookup table...",
                      "Transferring POS totals to financial totals file...",
                  }));
  EXPECT_EQ(lines[7], "NET SALES           ");
  EXPECT_EQ(lines[7 + 83], "undefined           ");
  EXPECT_EQ(lines.back(), "***END OF JOB KV0FIN4");
  EXPECT_EQ(day_record().field(85), 0);
  // Only the business day's record was written, and its calendar entry is kept.
  EXPECT_EQ(fake.read_file("KVDFIN.005").substr(0, 99 * 430), calendar.substr(0, 99 * 430));
  // Record r starts at byte (r - 1) * 430, so record 100 covers bytes 42570 to 42999. This check
  // and the one before it compare what lies on either side of it.
  EXPECT_EQ(fake.read_file("KVDFIN.005").substr(100 * 430), calendar.substr(100 * 430));
  EXPECT_EQ(day_record().calendar_entry(), std::string_view(calendar).substr(99 * 430 + 380, 43));
}

TEST_F(PostingJobTest, StandaloneRunKeepsTheStoreExtensionAndHandsToTheNextProgram) {
  write_calendar();
  post_setup();
  run();
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0000");
  EXPECT_EQ(fake.launcher.calls[0].program_dir, "/suite/bin/");
  EXPECT_EQ(block.store_ext, "005");
  EXPECT_EQ(block.version_tag, "6.0:002");
  // Register totals alone do not replace fields outside the queue.
  EXPECT_EQ(day_record().field(1), 0);
}

TEST_F(PostingJobTest, QueuedRunTakesTheStoreFromTheTableAndClearsItsExtension) {
  // Both spellings must count as the queue, so the job's test of the name ignores case, while the
  // launcher still receives the name as it was given.
  for (const char* queue_name : {"kv0dque", "KV0DQUE"}) {
    SCOPED_TRACE(queue_name);
    // Writing the calendar again clears the fields posted in the first pass, so the second
    // spelling has to post them itself.
    write_calendar();
    post_setup();
    block.next_program = queue_name;
    block.store_ext = "999";  // not this store's: the table row counts
    block.queue_mode = 99;
    fake.launcher.calls.clear();
    run();
    EXPECT_EQ(block.store_ext, "");
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, queue_name);
    const storefiles::FinRecord r = day_record();
    EXPECT_EQ(r.field(1), 2315.75);
    EXPECT_EQ(r.field(5), 143);
    EXPECT_EQ(r.field(27), 412.5);
    EXPECT_EQ(lines[7], "NET SALES           transferred");
    EXPECT_EQ(lines[7 + 4], "TRANSACTION COUNT   transferred");
    EXPECT_FALSE(fake.has_file("KVDFIN.999"));
  }
}

TEST_F(PostingJobTest, RecalculationRequestReplacesFieldsOutsideTheQueue) {
  write_calendar();
  post_setup();
  // The next program is not the queue and queue_mode is not set, so the request alone makes the
  // register totals replace the fields.
  block.recalc_request = 1;
  run();
  EXPECT_EQ(day_record().field(1), 2315.75);
  EXPECT_EQ(block.recalc_request, 1);  // the job never resets it
}

TEST_F(PostingJobTest, RunningTwiceGivesTheSameRecord) {
  write_calendar();
  post_setup();
  block.queue_mode = 99;
  run();
  const std::string first = fake.read_file("KVDFIN.005");
  // Posting replaces a field and does not add to it: field 1 stays 2315.75 after the second run
  // instead of doubling to 4631.5.
  run();
  EXPECT_EQ(fake.read_file("KVDFIN.005"), first);
}

TEST_F(PostingJobTest, AStoreTakenByAnotherJobIsALoggedErrorAndNothingIsPosted) {
  write_calendar();
  post_setup();
  const std::string before = fake.read_file("KVDFIN.005");
  fake.chdir_into();  // the error log is in the current directory
  fake.locks.hold_elsewhere(fake.path("KVDLOCK.005"));
  run();
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 25), "PROG KV0FIN4   ERROR   70");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Store 005 is in use by another job"), lines.end());
  EXPECT_EQ(fake.read_file("KVDFIN.005"), before);
  // The job still hands over to a next program after the lock error, so the chain of programs goes
  // on.
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  // The cause names the job that holds the store.
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  EXPECT_NE(fake.diagnostics.failures[0].find("in use by another job: KV0CLOSE since 1988-04-10 05:59:58"),
            std::string::npos)
      << fake.diagnostics.failures[0];
  EXPECT_NE(fake.diagnostics.failures[0].find("Let that job end first"), std::string::npos);
}

TEST_F(PostingJobTest, UnusableCalendarStopsBeforeAnyFileIsOpened) {
  fake.write_file("KVDFIN.005", "");
  run();
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  // The lower-case name differs from the fixture's "KV0000", which shows that this exit does not
  // launch block.next_program.
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0000");
  EXPECT_EQ(fake.row(9), "              ║ Financial Periods Table not correct for store 005.   ║");
  EXPECT_FALSE(fake.has_file("KVDDFINA.005"));
  EXPECT_FALSE(fake.has_file("KVDDFINB.005"));
  EXPECT_FALSE(fake.has_file("KVDPOS.005"));
  EXPECT_EQ(fake.read_file("KVDFIN.005"), "");
}

TEST_F(PostingJobTest, PrologueEndsWithoutFilesOnAForeignRunStateAndObeysTheHandOffCode) {
  write_calendar();
  block.run_state = 1;
  run();
  EXPECT_TRUE(fake.launcher.calls.empty());
  EXPECT_FALSE(fake.has_file("KVDDFINA.005"));

  block.run_state = 2;
  block.handoff_code = "99";
  run();
  // The count of one also confirms that the run with run_state 1 launched nothing, since the calls
  // of both runs collect in the same list.
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0VP");
  EXPECT_FALSE(fake.has_file("KVDDFINA.005"));
}

// The setup holds only two POS records and three instructions, so equal bytes also show that the
// job does not pad short files to their full size.
TEST_F(PostingJobTest, ExistingFilesAreUsedAsTheyAre) {
  write_calendar();
  post_setup();
  const std::string pos_before = fake.read_file("KVDPOS.005");
  const std::string instr_before = fake.read_file("KVDDFINB.005");
  run();
  EXPECT_EQ(fake.read_file("KVDPOS.005"), pos_before);
  EXPECT_EQ(fake.read_file("KVDDFINB.005"), instr_before);
}

TEST_F(PostingJobTest, ACommitAKilledJobLeftIsFinishedFirst) {
  for (const auto& left : testing::kLeftCommits) {
    SCOPED_TRACE(left.form);
    // Each form of leftover starts from a newly written calendar, so what the previous pass posted
    // does not carry over.
    write_calendar();
    left.leave(fake);
    EXPECT_EQ(run(), 0);
    testing::expect_left_commit_finished(fake);
  }
}

// The day's posting goes in place as one change of the store: killed at
// any write, it has posted all of the day or none of it.
TEST_F(PostingJobTest, AKillAtAnyWriteLeavesTheStoreBeforeOrAfter) {
  write_calendar();
  post_setup();
  block.next_program = "kv0dque";
  block.queue_mode = 99;
  // A run changes the block, for instance by clearing store_ext, so each attempt must start from
  // this copy to repeat the same queued posting.
  const Block start = block;
  testing::expect_before_or_after_at_every_kill(fake, "005", [&] {
    block = start;
    run();
  });
}

}  // namespace
}  // namespace kv::finpost
