// The statement seam: a routine written against Statements runs its numbered
// statements under a job's trap, or plainly, and leaves through the job's
// own hand-off.
#include "frame/statements.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/job.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv {
namespace {

// A shared routine as the floors above frame write them.
void two_statements(Statements& s, std::vector<std::string>& trace) {
  // The throw ends this statement only. Under a trap that resumes, the routine goes on to
  // statement 20; with plain statements the error leaves the routine and 20 is not reached.
  s.stmt(10, [&] {
    trace.push_back("10");
    throw RunError(kOverflow);
  });
  s.stmt(20, [&] { trace.push_back("20"); });
}

// A job whose body is whatever the test stores in steps. It records its traps in the same trace
// the statements write to, so the trace shows the order of both.
class SeamJob : public Job {
 public:
  SeamJob(platform::Env& env, Block& block) : Job(env, block, "KV0FIN4", "6.0:002") {}
  std::function<void(Statements&)> steps;
  std::vector<std::string> trace;
  int closes = 0;

 protected:
  // The job passes itself as the Statements, which is what puts the statements in steps under this
  // job's trap.
  void body() override { steps(*this); }
  void close_all_files() override { ++closes; }
  TrapAction trap(const RunError& error, int line) override {
    trace.push_back("trap " + std::to_string(error.number()) + " at " + std::to_string(line));
    // Resuming goes on after the failed statement and does not repeat it: "10" stands in the trace
    // once, followed by the trap and then "20".
    return TrapAction::Resume;
  }
};

class StatementSeam : public ::testing::Test {
 protected:
  StatementSeam() {
    block.run_state = 2;
    block.program_dir = "/opt/kv/";
    block.next_program = "kv0dque";
  }
  testing::FakeEnv fake;
  Block block;
};

TEST_F(StatementSeam, AJobTrapsTheRoutinesStatementsAndPlainStatementsDoNot) {
  SeamJob job(fake.env, block);
  job.steps = [&](Statements& s) { two_statements(s, job.trace); };
  EXPECT_EQ(run_job(job), 0);
  EXPECT_EQ(job.trace, (std::vector<std::string>{"10", "trap 6 at 10", "20"}));

  PlainStatements plain;
  std::vector<std::string> trace;
  EXPECT_EQ(testing::error_number_of([&] { two_statements(plain, trace); }), kOverflow);
  EXPECT_EQ(trace, std::vector<std::string>{"10"});
}

TEST_F(StatementSeam, AHandOffThroughTheSeamClosesTheJobsFilesAndEndsIt) {
  SeamJob job(fake.env, block);
  job.steps = [](Statements& s) { s.hand_off("kv0000"); };
  EXPECT_EQ(run_job(job), 0);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0000");
  // The test asks for at least one close and leaves open how often the files are closed on the way
  // out.
  EXPECT_GE(job.closes, 1);

  PlainStatements plain;
  // With no job around it, the hand-off reaches the caller as a JobEnd exception.
  EXPECT_THROW(plain.hand_off("kv0000"), JobEnd);
}

TEST(StatementBodies, EveryKindOfCallableRunsInPlaceNotACopy) {
  struct Tally {
    int n = 0;
    void operator()() { ++n; }
  } tally;
  int count = 0;
  const auto constant = [&] { ++count; };
  const std::function<void()> wrapped = [&] { ++count; };
  PlainStatements plain;
  // The tally's call operator is not const and counts in the object itself, so running a copy
  // would leave n at 0 here.
  plain.stmt(1, tally);
  plain.stmt(2, tally);
  // A const callable must be accepted too; together with the wrapped function and the temporary
  // lambda it brings count to 3.
  plain.stmt(3, constant);
  plain.stmt(4, wrapped);
  plain.stmt(5, [&] { ++count; });
  EXPECT_EQ(tally.n, 2);
  EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace kv
