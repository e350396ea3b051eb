/*
 * Runs small jobs through run_job against a fake environment and checks their whole course. The
 * prologue looks at the hand-off code and run state to choose between body, utility, another
 * program or a plain end; stmt passes an error to the job's trap, which resumes, retries or
 * leaves; and the finish saves the block and launches the next program. The results are read back
 * from the Block, the error log, the screen, the speaker and the launcher's list of calls. JobTest
 * holds the shared setup, and TestJob lets each test supply its own steps and trap.
 */
#include "frame/job.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "frame/block_file.h"
#include "frame/color_pair.h"
#include "frame/error_handler.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv {
namespace {

using testing::FakeEnv;

// A job whose parts can be set from outside: steps is its body, and the public members select the
// rule and error form or record which hooks run_job called.
class TestJob : public Job {
 public:
  TestJob(platform::Env& env, Block& block, std::string name = "KV0FIN4")
      : Job(env, block, std::move(name), "6.0:002") {}

  std::function<void(TestJob&)> steps = [](TestJob&) {};
  // Left empty, or returning no action, it passes the error on to errhand.
  std::function<std::optional<TrapAction>(const RunError&, int)> own_trap;
  RunStateRule rule = RunStateRule::OnlyTwo;
  ErrhandForm form = ErrhandForm::Short;
  bool utility_ran = false;
  int closes = 0;

 protected:
  void body() override { steps(*this); }
  void utility() override { utility_ran = true; }
  void close_all_files() override { ++closes; }
  RunStateRule run_state_rule() const override { return rule; }
  // The test's own trap comes first; errhand acts only if that gives no action. What is returned
  // tells stmt whether to go on or to run the statement again.
  TrapAction trap(const RunError& error, int line) override {
    if (own_trap)
      if (auto action = own_trap(error, line)) return *action;
    return errhand(*this, error.number(), line, form);
  }
};

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.chdir_into();
    // The screen writes its snapshots here, and first_snapshot() reads them back.
    fake.screen.set_dump_path(fake.path("dump"));
    block.run_state = 2;
    block.next_program = "kv0dque";
    // Set to a text so that tests can tell the ways out that clear it from those that leave it.
    block.store_ext = "005";
    block.program_dir = "/opt/kv/";
    // Function keys arrive as a zero byte and a second character: these two are F1 and F2. The
    // explicit length keeps the zero byte from ending the text.
    block.exit_key = std::string("\0;", 2);
    block.help_key = std::string("\0<", 2);
  }
  int run(TestJob& job) { return run_job(job); }
  // Splits the error log at CR LF and drops the line ends, so widths are measured without them. An
  // empty log gives no lines.
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::string text = fake.read_file("KVDELOG");
    for (std::size_t at = 0; at < text.size();) {
      auto end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The first snapshot of a screen that was not blank: the screen as it was
  // when the first wait for a key began.
  std::vector<std::string> first_snapshot() {
    // A form feed and a line end close each snapshot; a tail without them is ignored. Empty rows
    // are kept, so rows[2] is the third row of the screen.
    std::string text = fake.read_file("dump");
    for (std::size_t at = 0; at < text.size();) {
      auto end = text.find("\f\n", at);
      if (end == std::string::npos) break;
      std::vector<std::string> rows;
      for (std::size_t p = at; p < end;) {
        auto eol = text.find('\n', p);
        rows.push_back(text.substr(p, eol - p));
        p = eol + 1;
      }
      at = end + 2;
      for (const auto& r : rows)
        if (!r.empty()) return rows;
    }
    return {};
  }
  // Looks for a print event on the given row, at any column, that ends with the text. The comma
  // keeps row 1 from matching row 10, and the size check keeps the subtraction from going below
  // zero.
  bool printed_at(int row, const std::string& text) {
    for (const auto& event : fake.display.log)
      if (event.rfind("print " + std::to_string(row) + ",", 0) == 0 && event.size() >= text.size() &&
          event.compare(event.size() - text.size(), text.size(), text) == 0)
        return true;
    return false;
  }
  // The launcher also lists calls that failed, so this names the last program asked for, not
  // necessarily one that started.
  std::string last_hand_off() { return fake.launcher.calls.empty() ? "" : fake.launcher.calls.back().name; }

  FakeEnv fake;
  Block block;
};

struct PrologueCase {
  const char* what;
  const char* handoff_code;
  Number run_state;
  RunStateRule rule;
  const char* hands_to;  // "" = ends without a hand-off
  bool body_runs, utility_runs;
};

class Prologue : public JobTest, public ::testing::WithParamInterface<PrologueCase> {};

TEST_P(Prologue, DecidesWhatRuns) {
  const auto& c = GetParam();
  block.handoff_code = c.handoff_code;
  block.run_state = c.run_state;
  TestJob job(fake.env, block);
  job.rule = c.rule;
  bool body_ran = false;
  job.steps = [&](TestJob&) { body_ran = true; };
  EXPECT_EQ(run(job), 0);
  // The tag is set in all cases, also when the job then ends without running anything.
  EXPECT_EQ(block.version_tag, "6.0:002");
  EXPECT_EQ(body_ran, c.body_runs);
  EXPECT_EQ(job.utility_ran, c.utility_runs);
  EXPECT_EQ(last_hand_off(), c.hands_to);
  if (std::string(c.hands_to).empty()) {
    EXPECT_FALSE(fake.has_file("KVBLOCK")) << "a job that ends without a hand-off leaves the block file alone";
    EXPECT_FALSE(fake.has_file("KVDELOG"));
  }
}

// Code 99 is looked at first and wins over any run state and over the utility. After that, state 2
// runs the body, state 0 runs the utility if the rule allows one, and state 1 just ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, Prologue,
    ::testing::Values(PrologueCase{"run", "", 2, RunStateRule::OnlyTwo, "kv0dque", true, false},
                      PrologueCase{"99 wins over run state", "99", 1, RunStateRule::OnlyTwo, "KV0VP", false, false},
                      PrologueCase{"99 with state 2", "99", 2, RunStateRule::OnlyTwo, "KV0VP", false, false},
                      PrologueCase{"state 1 ends", "", 1, RunStateRule::OnlyTwo, "", false, false},
                      PrologueCase{"state 0 ends", "", 0, RunStateRule::OnlyTwo, "", false, false},
                      PrologueCase{"state 0 utility", "", 0, RunStateRule::TwoOrUtility, "", false, true},
                      PrologueCase{"state 1 with utility", "", 1, RunStateRule::TwoOrUtility, "", false, false},
                      PrologueCase{"99 before utility", "99", 0, RunStateRule::TwoOrUtility, "KV0VP", false, false}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "state 1 ends" becomes
      // state_1_ends. Two cases must not end up with the same name.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(JobTest, FinishWritesTheBlockAndHandsOnWithTheClockAndKeysRunningOn) {
  fake.env.pass_clock = true;
  fake.keys.push_script("AB{ENTER}");
  TestJob job(fake.env, block);
  // The poll takes the "A", so "B{ENTER}" is left for the next program, and the sleep moves its
  // clock on from 10:00:00 to 10:00:02.500.
  job.steps = [&](TestJob& j) {
    j.block().poll_result = "Y";
    (void)j.keyboard().poll();
    j.clock().sleep(2.5);
  };
  EXPECT_EQ(run(job), 0);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  const auto& call = fake.launcher.calls[0];
  EXPECT_EQ(call.program_dir, "/opt/kv/");
  EXPECT_EQ(call.name, "kv0dque");
  EXPECT_EQ(call.settings.kv_now, "1988-01-04 10:00:02.500");
  EXPECT_EQ(call.settings.kv_keys, "B{ENTER}");
  Block written = load_block(fake.files(), fake.env.block_path);
  // The finish clears store_ext in memory as well as in the file, otherwise the two would differ
  // here.
  EXPECT_EQ(written, block);
  EXPECT_EQ(written.poll_result, "Y");
  EXPECT_EQ(written.store_ext, "");
  EXPECT_GE(job.closes, 1);
}

TEST_F(JobTest, TrapResumesAtTheNextStatementOrRetriesTheFailedOne) {
  TestJob job(fake.env, block);
  std::vector<std::string> trace;
  int tries = 0;
  job.own_trap = [&](const RunError& e, int line) -> std::optional<TrapAction> {
    trace.push_back("trap " + std::to_string(e.number()) + " at " + std::to_string(line));
    // Always gives an action, so errhand is not reached: an overflow moves on to the next
    // statement, anything else repeats the failed one.
    return e.number() == kOverflow ? TrapAction::Resume : TrapAction::Retry;
  };
  job.steps = [&](TestJob& j) {
    j.stmt(10, [&] {
      trace.push_back("10");
      throw RunError(kOverflow);
    });
    j.stmt(20, [&] {
      trace.push_back("20");
      // Fails on tries 1 and 2 and passes on try 3, so the trace shows "20" three times with two
      // traps in between.
      if (++tries < 3) throw RunError(kDeviceTimeout);
    });
    j.stmt(30, [&] { trace.push_back("30"); });
  };
  EXPECT_EQ(run(job), 0);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"10", "trap 6 at 10", "20", "trap 24 at 20", "20", "trap 24 at 20", "20", "30"}));
}

TEST_F(JobTest, UnattendedErrorIsLoggedAndHandsOnToTheNextProgram) {
  TestJob job(fake.env, block);
  job.unattended = 1;
  job.steps = [](TestJob& j) { j.stmt(120, [] { throw RunError(kFileNotFound); }); };
  EXPECT_EQ(run(job), 0);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  // The log pads its fields to fixed widths, 72 characters in all, and puts the date before the
  // time. The screen line below has no padding and the time first.
  EXPECT_EQ(lines[0], "PROG KV0FIN4   ERROR   53  LINE    120  DATE  01-04-1988  TIME  10:00:00");
  EXPECT_EQ(lines[0].size(), 72u);
  EXPECT_EQ(fake.row(1), "PROG. KV0FIN4 ERROR # 53  LINE# 120  TIME 10:00:00 DATE 01-04-1988");
  EXPECT_EQ(last_hand_off(), "kv0dque");
  EXPECT_EQ(block.store_ext, "");
  EXPECT_EQ(fake.keys.polls(), 0u) << "unattended never waits";
}

TEST_F(JobTest, RunningOutOfMemoryIsTheJobsErrorSevenWithItsLogLineAndHandOff) {
  TestJob job(fake.env, block);
  job.unattended = 1;
  job.steps = [](TestJob& j) {
    j.stmt(130, [] { throw std::bad_alloc(); });
    // Handing on must not return into the body, so this line runs only if control came back after
    // the failed statement.
    ADD_FAILURE() << "the trap handed on";
  };
  EXPECT_EQ(run(job), 0);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 38), "PROG KV0FIN4   ERROR    7  LINE    130");
  EXPECT_EQ(last_hand_off(), "kv0dque");
  // Exactly one close: the way out through the trap must not close the files a second time.
  EXPECT_EQ(job.closes, 1);
}

// Numbers in the block can be anything another program wrote: one outside
// every colour or store row is refused, never an undefined conversion (the
// sanitizer build checks float-to-integer casts).
TEST_F(JobTest, ColoursAndStoreNumbersBeyondEveryRangeAreRefused) {
  // 300 fits an integer but is no colour and no store row; the others do not fit at all. NaN
  // compares false with everything, so a check that only asks "too small or too large" would let
  // it through.
  for (const Number value : {3e9f, -3e9f, 1e38f, 300.0f, std::numeric_limits<Number>::infinity(),
                             std::numeric_limits<Number>::quiet_NaN()}) {
    SCOPED_TRACE(value);
    block.normal_fg = value;
    block.store_number = value;
    TestJob job(fake.env, block);
    EXPECT_EQ(testing::error_number_of([&] { job.color_pair(1); }), kIllegalFunctionCall);
    EXPECT_EQ(block.store_row(), nullptr);
  }
}

TEST_F(JobTest, LongProgramNameIsCutInTheLogButShownWhole) {
  TestJob job(fake.env, block, "KV0LONGNAME");
  job.unattended = 1;
  job.steps = [](TestJob& j) { j.stmt(7, [] { throw RunError(kInputPastEnd); }); };
  run(job);
  // The log has eight characters for the name and two spaces after it, so KV0LONGNAME becomes
  // KV0LONGN.
  EXPECT_EQ(log_lines().at(0).substr(0, 22), "PROG KV0LONGN  ERROR  ");
  EXPECT_EQ(fake.row(1).substr(0, 18), "PROG. KV0LONGNAME ");
}

struct MarkerCase {
  const char* marker;
  std::vector<std::string> lines;
};

class MarkerLines : public ::testing::TestWithParam<MarkerCase> {};

// The result is either two lines or none; the part before the comma is the REV and all that
// follows is the OPERATION.
TEST_P(MarkerLines, FollowTheFirstCommaAtPositionThreeOrLater) {
  EXPECT_EQ(marker_lines(GetParam().marker), GetParam().lines);
}

// Positions count from 1: the comma in "A,B" is at 2 and gives nothing, the one in "AB,C,D" at 3
// splits. A later comma stays in the operation, and an operation may be empty.
INSTANTIATE_TEST_SUITE_P(
    Rule, MarkerLines,
    ::testing::Values(MarkerCase{"6.0:031,COUNTERS", {"       REV = 6.0:031", " OPERATION = COUNTERS"}},
                      MarkerCase{"AB,C,D", {"       REV = AB", " OPERATION = C,D"}},
                      MarkerCase{"AB,", {"       REV = AB", " OPERATION = "}}, MarkerCase{"A,B", {}},
                      MarkerCase{",AB", {}}, MarkerCase{"NO COMMA", {}}, MarkerCase{"", {}}));

TEST_F(JobTest, ExtendedFormAddsMarkerLinesToLogAndScreen) {
  TestJob job(fake.env, block, "kv0dncr3");
  job.form = ErrhandForm::Extended;
  job.unattended = 1;
  job.operation_marker = "6.0:031,COUNTERS";
  job.steps = [](TestJob& j) { j.stmt(0, [] { throw RunError(kFileNotFound); }); };
  run(job);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "       REV = 6.0:031");
  EXPECT_EQ(lines[2], " OPERATION = COUNTERS");
  EXPECT_EQ(fake.row(2), "       REV = 6.0:031");
  EXPECT_EQ(fake.row(3), " OPERATION = COUNTERS");
}

TEST_F(JobTest, AttendedErrorWaitsForEnterThenGoesToTheMenu) {
  // The x and the Escape must not end the wait. Only the Enter three seconds later does, which the
  // clock check below confirms.
  fake.keys.push_script("x{ESC}{WAIT 3}\r");
  TestJob job(fake.env, block);
  job.steps = [](TestJob& j) { j.stmt(5, [] { throw RunError(kFileNotFound); }); };
  const double start = fake.clock.monotonic();
  EXPECT_EQ(run(job), 0);
  EXPECT_GE(fake.clock.monotonic() - start, 3.0);
  EXPECT_EQ(last_hand_off(), "KV0000");
  EXPECT_EQ(block.store_ext, "005") << "only the unattended way out clears it";
  EXPECT_EQ(fake.speaker.beeps, 0);
  EXPECT_TRUE(fake.keys.exhausted());
}

// A key script that has run out counts as Enter, so a scripted run cannot hang on the error
// screen.
TEST_F(JobTest, AttendedErrorWithNoMoreKeysLeavesAsIfEnter) {
  TestJob job(fake.env, block);
  job.steps = [](TestJob& j) { j.stmt(5, [] { throw RunError(kFileNotFound); }); };
  EXPECT_EQ(run(job), 0);
  EXPECT_EQ(last_hand_off(), "KV0000");
  const auto rows = first_snapshot();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "PROG. KV0FIN4 ERROR # 53  LINE# 5  TIME 10:00:00 DATE 01-04-1988");
  EXPECT_EQ(rows[2], "PRESS <ENTER> TO CONTINUE...");
}

// Statement 40 fails once with the given error and statement 50 marks the block, so "printed"
// shows that the job got past the print.
class PrinterNotReady : public JobTest {
 protected:
  // A job that prints one line on a printer that fails once.
  int run_print_job(int error_number = kDeviceFault, Number unattended = 0) {
    fake.printer.fail_next(1, error_number);
    TestJob job(fake.env, block);
    job.unattended = unattended;
    job.steps = [&](TestJob& j) {
      j.stmt(40, [&] { j.env().printer->write("LINE\r\n"); });
      j.stmt(50, [&] { j.block().poll_result = "printed"; });
    };
    return run(job);
  }
};

TEST_F(PrinterNotReady, EnterRetriesThePrintStatement) {
  fake.keys.push_script("{WAIT 1}\r");
  // Out of paper, a timeout and a device fault each appear in one of these tests, and all lead to
  // the same screen.
  EXPECT_EQ(run_print_job(kOutOfPaper), 0);
  EXPECT_EQ(fake.printer.output, "LINE\r\n");
  EXPECT_EQ(block.poll_result, "printed");
  EXPECT_EQ(last_hand_off(), "kv0dque");
  EXPECT_GE(fake.speaker.beeps, 1) << "the screen beeps while it waits";
  EXPECT_FALSE(fake.has_file("KVDELOG"));
}

TEST_F(PrinterNotReady, ExitKeyLeavesToTheMenu) {
  fake.keys.push_script("{F1}");
  EXPECT_EQ(run_print_job(kDeviceTimeout), 0);
  EXPECT_EQ(fake.printer.output, "");
  EXPECT_EQ(last_hand_off(), "KV0000");
  // Leaving by the exit key gives up the rest of the job, so statement 50 does not run.
  EXPECT_NE(block.poll_result, "printed");
}

TEST_F(PrinterNotReady, HelpKeyShowsTheHintAndKeepsWaiting) {
  // Neither the help key nor the q retries or leaves; the Enter after them prints the line once.
  fake.keys.push_script("{F2}q\r");
  EXPECT_EQ(run_print_job(), 0);
  EXPECT_EQ(fake.printer.output, "LINE\r\n");
  EXPECT_EQ(fake.speaker.beeps, 2);
}

TEST_F(PrinterNotReady, ScreenTextsAndHintLines) {
  fake.keys.push_script("{F2}");  // then no more keys: leaves as the exit key would
  EXPECT_EQ(run_print_job(), 0);
  const auto rows = first_snapshot();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "* * * P R I N T E R   N O T   R E A D Y * * *");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "PRESS <ENTER> WHEN READY OR [F1] TO EXIT THIS SECTION...");
  // The snapshot dates from before F2 was pressed, so the hint lines are looked up in the
  // display's log instead.
  EXPECT_TRUE(printed_at(5, "PLEASE CONSULT YOUR OPERATORS MANUAL"));
  EXPECT_TRUE(printed_at(6, "FOR HELP..."));
  EXPECT_EQ(last_hand_off(), "KV0000");
}

TEST_F(PrinterNotReady, UnattendedIsLoggedInstead) {
  EXPECT_EQ(run_print_job(kDeviceFault, 1), 0);
  ASSERT_EQ(log_lines().size(), 1u);
  // Skips "PROG " and the eight characters of the name, 13 in all, to reach the error number.
  EXPECT_EQ(log_lines()[0].substr(13, 12), "  ERROR   25");
  EXPECT_EQ(last_hand_off(), "kv0dque");
}

TEST_F(JobTest, FailedHandOffOfTheTrapIsLoggedAndEndsWithStatusOne) {
  // Only the first launch fails, and here that is the trap's own way out: error 64 is logged, then
  // 53 for the launch, and the run ends with status 1 instead of entering the trap again.
  fake.launcher.fail_next(1, kFileNotFound);
  TestJob job(fake.env, block);
  job.unattended = 1;
  job.steps = [](TestJob& j) { j.stmt(9, [] { throw RunError(kBadFileName); }); };
  EXPECT_EQ(run(job), 1);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(13, 12), "  ERROR   64");
  EXPECT_EQ(lines[1].substr(13, 12), "  ERROR   53");
  EXPECT_EQ(fake.launcher.calls.size(), 1u) << "never loops";
}

TEST_F(JobTest, FailedHandOffOfTheJobGoesToItsTrap) {
  // The body is empty, so the launch that fails is the normal finish. It goes to the trap like any
  // other error, and the trap's own launch then succeeds, hence status 0.
  fake.launcher.fail_next(1, kFileNotFound);
  TestJob job(fake.env, block);
  job.unattended = 1;
  EXPECT_EQ(run(job), 0);
  ASSERT_EQ(log_lines().size(), 1u);
  EXPECT_EQ(log_lines()[0].substr(13, 12), "  ERROR   53");
  EXPECT_EQ(fake.launcher.calls.size(), 2u);  // the finish, then the trap's way out
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A colour value no screen has, however large, is error 5 and no undefined
// conversion; the colours of a pair that fit are set.
TEST(JobColours, ValueWithoutAColourIsErrorFive) {
  testing::FakeEnv fake;
  Block block;
  TestJob job(fake.env, block);
  // -1 and 32 lie just outside the foreground range of 0 to 31; the others are far beyond it or no
  // number at all.
  for (float bad : {300.0f, 1e30f, -1.0f, 32.0f, std::numeric_limits<float>::quiet_NaN()}) {
    block.normal_fg = bad;
    EXPECT_EQ(testing::error_number_of([&] { job.color_pair(1); }), kIllegalFunctionCall) << bad;
  }
  block.normal_fg = 7;
  // Pair 2 takes the title colours, and a fraction is brought to a whole colour: 14.5 becomes 14.
  block.title_fg = 14.5f, block.title_bg = 1;
  EXPECT_EQ(block_colours(block, 2).fg, 14);
  EXPECT_EQ(block_colours(block, 2).bg, 1);
  block.pair4_bg = 16;  // a foreground may blink, a background may not
  EXPECT_EQ(testing::error_number_of([&] { job.color_pair(4); }), kIllegalFunctionCall);
  job.color_pair(2);
  // The background sits in the upper four bits: 1 * 16 + 14 is 0x1E. The refused pair 4 does not
  // keep pair 2 from being set.
  EXPECT_EQ(fake.screen.attr(), 0x1E);
}

}  // namespace
}  // namespace kv
