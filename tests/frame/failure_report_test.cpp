/*
 * Checks the sentence that tells an operator why a job failed. failure_cause builds it from the
 * store in the Block, the error and the line, and ends it with the advice for the error number.
 * The later tests run a whole job through run_job and look at what reached the diagnostics: an
 * unattended failure leaves one report, while printer trouble that an attended user clears leaves
 * none.
 */
#include "frame/failure_report.h"

#include <gtest/gtest.h>

#include <functional>

#include "frame/error_handler.h"
#include "support/fake_env.h"

namespace kv {
namespace {

// The last member is the expected text up to the advice, which the test adds from advice_for.
struct Cause {
  Number store_number;
  const char* store_ext;
  int error;
  const char* what;
  int line;
  const char* starts;
};

class FailureCause : public ::testing::TestWithParam<Cause> {};

// The text is cut at the length of the expected start: the first part must match it and the rest
// must be the advice and nothing more.
TEST_P(FailureCause, NamesTheStoreTheErrorAndTheReason) {
  const Cause& c = GetParam();
  Block block;
  block.store_number = c.store_number;
  block.store_ext = c.store_ext;
  const std::string text = failure_cause(block, RunError(c.error, c.what), c.line);
  EXPECT_EQ(text.substr(0, std::string(c.starts).size()), c.starts) << text;
  EXPECT_EQ(text.substr(std::string(c.starts).size()), advice_for(c.error));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FailureCause,
    ::testing::Values(Cause{3, "003", kFileNotFound, "/data/KVDPOS.003: No such file or directory", 120,
                            "store 3 (ext 003): error 53 at line 120: /data/KVDPOS.003: No such file or directory. "},
                      Cause{3, "", kPathNotFound, "/nodir/KVDPOS: Not a directory", 0,
                            "store 3: error 76: /nodir/KVDPOS: Not a directory. "},
                      Cause{0, "", kDeviceUnavailable, "rfc2217://127.0.0.1:1: Connection refused", 160,
                            "error 68 at line 160: rfc2217://127.0.0.1:1: Connection refused. "},
                      Cause{99, "", kOverflow, "", 5, "error 6 at line 5. "},
                      Cause{1, "001", 0, "the call to the register did not complete", 0,
                            "store 1 (ext 001): the call to the register did not complete. "}));

TEST(FailureAdvice, EveryFileAndDeviceErrorSaysWhatToDo) {
  for (int number : {kFileNotFound, kPathNotFound, kPermissionDenied, kDiskFull, kDeviceUnavailable, kDeviceIoError,
                     kPathFileAccessError, kBadFileName, kTooManyFiles, kOutOfMemory}) {
    // -1 is no error number, so its advice is what an unlisted number gets; a number listed here
    // must have its own.
    EXPECT_NE(advice_for(number), advice_for(-1)) << number;
  }
}

// Leaves trap as Job has it, so the tests see the standard error handling. The steps must be set
// before run_job, because calling an empty std::function throws.
class PlainJob : public Job {
 public:
  PlainJob(platform::Env& env, Block& block) : Job(env, block, "KV0FIN4", "6.0:002") {}
  std::function<void(PlainJob&)> steps;

 protected:
  void body() override { steps(*this); }
};

class FailureReport : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.chdir_into();
    // With another run state the body might not run at all.
    block.run_state = 2;
    block.next_program = "kv0dque";
    block.store_number = 5;
    block.store_ext = "005";
  }
  testing::FakeEnv fake;
  Block block;
};

TEST_F(FailureReport, AFailedJobSaysWhyBesideTheErrorLog) {
  PlainJob job(fake.env, block);
  job.unattended = 1;
  // The number given to stmt is the line that the report names.
  job.steps = [](PlainJob& j) { j.stmt(120, [] { throw RunError(kFileNotFound, "/data/KVDFIN.005: gone"); }); };
  run_job(job);
  ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
  // The 57 characters end just before ": gone". The ext must be read from the block before the way
  // out clears it.
  EXPECT_EQ(fake.diagnostics.failures[0].substr(0, 57), "store 5 (ext 005): error 53 at line 120: /data/KVDFIN.005");
  EXPECT_TRUE(fake.has_file("KVDELOG")) << "the fixed log is still written";
}

TEST_F(FailureReport, PrinterTroubleOnAttendedRunsAsksFirstAndReportsNothing) {
  PlainJob job(fake.env, block);
  fake.keys.push("\r");
  int tries = 0;
  job.steps = [&](PlainJob& j) {
    j.stmt(300, [&] {
      // Fails on the first try only; the Enter pushed above makes the handler run the statement
      // again, which gives two tries.
      if (tries++ == 0) throw RunError(kDeviceFault, "printer");
    });
  };
  run_job(job);
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(fake.diagnostics.failures.empty());
}

}  // namespace
}  // namespace kv
