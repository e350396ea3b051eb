// The conversion job as a whole: prologue and run states, the order of the
// phases, the weekday of the conversion date, the hand-off and the fatal
// error path through the extended error handler.
#include <gtest/gtest.h>

#include "base/run_error.h"
#include "convert_fixture.h"
#include "support/left_commit.h"

namespace kv::convert::test {
namespace {

using ConvertJobTest = ConvertFixture;

TEST_F(ConvertJobTest, ARunHandsControlToTheNextProgramWithAnEmptyStoreExtension) {
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0dque");
  EXPECT_EQ(block.store_ext, "");
  EXPECT_EQ(block.version_tag, "6.0:031");
  EXPECT_TRUE(fake.has_file("DAT.005"));  // opened and closed, nothing written
  EXPECT_EQ(fake.read_file("DAT.005"), "");
  EXPECT_EQ(transcript().rfind("begin job kv0dncr3\n", 0), 0u);
  EXPECT_FALSE(fake.has_file("KVDELOG"));
}

TEST_F(ConvertJobTest, PhasesRunInTheirOrderAndPayrollOnlyWithLabourOptionY) {
  block.labour_option = "y";
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(fake.has_file("KVDPAY.005"));
  EXPECT_EQ(transcript().find("Payroll"), std::string::npos);

  block.labour_option = "Y";
  block.store_ext.clear();
  fake.display.log.clear();
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(fake.has_file("KVDPAY.005"));
  const std::string screen = transcript();
  const auto payroll = screen.find("Payroll\n");
  const auto counters = screen.find("Reset Counter 1");
  const auto items = screen.find("loading PLU array");
  ASSERT_NE(payroll, std::string::npos);
  EXPECT_LT(payroll, counters);
  EXPECT_LT(counters, items);
}

TEST_F(ConvertJobTest, RunStatesOtherThanTwoAndZeroEndWithoutTouchingAnyFile) {
  for (float state : {1.0f, 3.0f}) {
    block.run_state = state;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(fake.launcher.calls.empty());
    EXPECT_FALSE(fake.has_file("DAT.005"));
    EXPECT_FALSE(fake.has_file("KVDPOS.005"));
    EXPECT_GE(fake.display.clears, 1);
  }
}

TEST_F(ConvertJobTest, HandOffCode99GoesToKV0VPFirst) {
  block.handoff_code = "99";
  block.run_state = 1;
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0VP");
  EXPECT_FALSE(fake.has_file("DAT.005"));
}

TEST(ConversionWeekday, FromTheMonthAndDayOfTheConversionDateText) {
  struct Case {
    const char* text;
    int year;
    int weekday;
  };
  const Case cases[] = {
      {"DAY0507", 1988, 2},                        // day number 726244: a Saturday
      {"DAY0101", 1988, 1},                        // a Friday
      {"DAY0104", 1988, 4},                        // a Monday
      {"DAY0229", 1988, 4},                        // day number 726176: a Monday
      {"DAY0301", 1988, 5}, {"DAY1231", 2023, 3},  // a Sunday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(conversion_weekday(c.text, c.year), c.weekday);
  }
}

// Reads the error log lines (CR LF ended).
std::vector<std::string> log_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(ConvertJobTest, AnErrorInTheCounterPhaseIsLoggedWithTheMarkerLinesAndControlPassesOn) {
  // A POS totals file with 1001 names: the first posting of the counter
  // phase cannot load it.
  std::string bytes;
  for (int i = 1; i <= 1001; ++i) {
    char record[32];
    storefiles::encode_pos_record({"T" + std::to_string(i), 0, 0}, record);
    bytes.append(record, 32);
  }
  fake.write_file("KVDPOS.005", bytes);
  ASSERT_EQ(run(), 0);

  const auto lines = log_lines(fake.read_file("KVDELOG"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "PROG kv0dncr3  ERROR    9  LINE   3020  DATE  01-04-1988  TIME  10:00:00");
  EXPECT_EQ(lines[1], "       REV = 6.0:031");
  EXPECT_EQ(lines[2], " OPERATION = 4 4 5 update ");
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].name, "kv0dque");
  EXPECT_EQ(block.store_ext, "");
  EXPECT_FALSE(fake.has_file("PLULIST.005"));  // the remaining phases did not run
  EXPECT_EQ(fake.read_file("KVDPOS.005"), bytes);
  EXPECT_NE(fake.row(1).find("PROG. kv0dncr3 ERROR # 9  LINE# 3020  TIME 10:00:00 DATE 01-04-1988"), std::string::npos);
  EXPECT_EQ(fake.row(2), "       REV = 6.0:031");
}

TEST_F(ConvertJobTest, ABadConversionDateIsALoggedErrorOfTheJob) {
  for (const char* text : {"DAY0007", "DAY0500", "", "DAY05", "DAY1307", "DAY0532", "DAYxx07"}) {
    SCOPED_TRACE(text);
    fake.launcher.calls.clear();
    fake.write_file("KVDELOG", "");
    block.conversion_date = text;
    block.store_ext.clear();
    ASSERT_EQ(run(), 0);
    const auto lines = log_lines(fake.read_file("KVDELOG"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 33), "PROG kv0dncr3  ERROR    5  LINE  ");
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(block.store_ext, "");
    EXPECT_FALSE(fake.has_file("KVDPOS.005"));
  }
}

TEST_F(ConvertJobTest, AStoreNumberOutsideTheStoreTableIsALoggedError) {
  block.store_number = 40;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(log_lines(fake.read_file("KVDELOG"))[0].substr(0, 25), "PROG kv0dncr3  ERROR    9");
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
}

// A job killed between its commit marker and its renames: the conversion
// finishes it before it reads a table, in either form.
TEST_F(ConvertJobTest, ACommitAKilledJobLeftIsFinishedFirst) {
  for (const auto& left : testing::kLeftCommits) {
    SCOPED_TRACE(left.form);
    left.leave(fake);
    ASSERT_EQ(run(), 0);
    testing::expect_left_commit_finished(fake);
    EXPECT_FALSE(fake.has_file("KVDELOG"));
  }
}

}  // namespace
}  // namespace kv::convert::test
