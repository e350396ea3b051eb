// kvcalendar: the calendar it writes and the mistakes it refuses.
#include "tools/kvcalendar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/command_line.h"
#include "storefiles/fin_file.h"
#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

using storefiles::FinRecord;

// Runs kvcalendar on an in-memory file system and reads the result as raw records, so the checks
// depend on the bytes written and not on a file class opening them.
class KvcalendarTest : public ::testing::Test {
 protected:
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return run_kvcalendar(fs, args, out, err);
  }
  // Records count from 1 and are 430 bytes long, so record 2 starts at byte 430. The file must
  // exist, since the result of fs.get is dereferenced unchecked.
  storefiles::FinRecord record(std::int64_t r) const {
    const std::string bytes = *fs.get(kFile);
    storefiles::FinRecord::Bytes raw;
    std::copy_n(bytes.data() + (r - 1) * 430, 430, raw.begin());
    return storefiles::FinRecord(raw);
  }

  static constexpr const char* kFile = "/data/KVDFIN.005";
  testing::MemoryFileSystem fs;
  std::ostringstream out, err;
};

TEST_F(KvcalendarTest, HelpAndVersion) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out.str().find("Usage: kvcalendar"), std::string::npos);
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out.str(), "kvcalendar (" + platform::suite_version() + ")\n");
}

// Without --periods the year is four times 4, 4 and 5 weeks: 52 weeks or 364 days. Period 1 covers
// records 1 to 28, period 2 records 29 to 56, period 3 records 57 to 91, and period 4 starts at
// 92. Without --business-day the first day is the business day.
TEST_F(KvcalendarTest, DefaultYearIsTwelveFourFourFivePeriods) {
  ASSERT_EQ(run({"--start", "1988-01-01", kFile}), 0) << err.str();
  EXPECT_EQ(out.str(), std::string(kFile) +
                           ": 12 periods, 364 days, 01/01/1988 to 12/29/1988, business day 01/01/1988, "
                           "orientation D\n");
  // The file has 450 slots however many days the periods fill.
  ASSERT_EQ(fs.get(kFile)->size(), 450u * 430u);

  struct Day {
    int record;
    const char* date;
    int period, week;
    const char* name;
    char reached, status, mark;
  };
  // Chosen at the edges: the business day and the day after it, the change of week, the last and
  // first days of periods, the leap day and the last day. Only record 1 is reached, but all of
  // period 1 carries the mark 'C' because the business day lies in it.
  const Day days[] = {
      {1, "19880101", 1, 1, "FRI", 'C', ' ', 'C'},     {2, "19880102", 1, 1, "SAT", ' ', 'F', 'C'},
      {8, "19880108", 1, 2, "FRI", ' ', 'F', 'C'},     {28, "19880128", 1, 4, "THU", ' ', 'F', 'C'},
      {29, "19880129", 2, 5, "FRI", ' ', 'F', ' '},    {60, "19880229", 3, 9, "MON", ' ', 'F', ' '},
      {91, "19880331", 3, 13, "THU", ' ', 'F', ' '},   {92, "19880401", 4, 14, "FRI", ' ', 'F', ' '},
      {364, "19881229", 12, 52, "THU", ' ', 'F', ' '},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.record);
    const storefiles::FinRecord r = record(d.record);
    EXPECT_EQ(r.date_text(), d.date);
    EXPECT_EQ(r.period(), d.period);
    EXPECT_EQ(r.week(), d.week);
    EXPECT_EQ(r.day_name(), d.name);
    EXPECT_EQ(r.reached(), d.reached);
    EXPECT_EQ(r.status(), d.status);
    EXPECT_EQ(r.period_mark(), d.mark);
    // The orientation is kept in the first record alone, as the second character of the ten.
    EXPECT_EQ(r.field90(), d.record == 1 ? " D        " : "          ");
    for (int f = 1; f <= 85; ++f) ASSERT_EQ(r.field(f), 0);
    EXPECT_EQ(r.data()[422], '\0');
  }
  // The slots after the last day, up to the end of the file, are filled as unused: status 'Z', a
  // date of zeros and a blank day name.
  for (int slot : {365, 450}) {
    const storefiles::FinRecord r = record(slot);
    EXPECT_EQ(r.date_text(), "00000000");
    EXPECT_EQ(r.status(), 'Z');
    EXPECT_EQ(r.period(), 0);
    EXPECT_EQ(r.week(), 0);
    EXPECT_EQ(r.day_name(), "   ");
  }
}

// April 9 is record 100: 31 + 29 + 31 days come before April. It falls in period 4, records 92 to
// 119, so records up to 100 are reached and those after it still have status 'F'.
TEST_F(KvcalendarTest, BusinessDayMarksReachedDaysAndThePeriods) {
  ASSERT_EQ(run({"--start", "01/01/1988", "--orientation", "w", "--periods", "4-4-5", "--repeat", "4", "--business-day",
                 "19880409", kFile}),
            0)
      << err.str();
  EXPECT_EQ(record(1).orientation(), 'W');
  EXPECT_EQ(record(100).status(), ' ');
  EXPECT_EQ(record(100).reached(), 'C');
  EXPECT_EQ(record(101).status(), 'F');
  EXPECT_EQ(record(91).period_mark(), 'P');  // period 3
  EXPECT_EQ(record(92).period_mark(), 'C');  // period 4, the business day's
  EXPECT_EQ(record(119).period_mark(), 'C');
  EXPECT_EQ(record(120).period_mark(), ' ');
  // The last day of period 2. Only the period just before the business day's gets 'P'; earlier
  // ones stay blank, as do later ones such as record 120.
  EXPECT_EQ(record(56).period_mark(), ' ');
}

TEST_F(KvcalendarTest, PeriodsInDays) {
  // A "d" makes the number days instead of weeks: 28 + 100 gives 128 days, and the list is not
  // repeated, so record 129 is already unused.
  ASSERT_EQ(run({"--start", "19880101", "--periods", "28d-100d", kFile}), 0) << err.str();
  EXPECT_EQ(record(128).period(), 2);
  EXPECT_EQ(record(129).status(), 'Z');
}

// None of these runs may leave a file, so one file system serves all the cases. The limits are hit
// just outside: 65 weeks are 455 days against 450 slots, and December 30 is day 365 of a calendar
// with 364.
TEST_F(KvcalendarTest, RefusesWhatMakesNoCalendar) {
  const std::vector<std::vector<std::string>> cases = {
      {kFile},                           // no start
      {"--start", "1988-02-30", kFile},  // no such day
      {"--start", "1988-01-01"},         // no file
      {"--start", "1988-01-01", "--periods", "4-x-5", kFile},
      {"--start", "1988-01-01", "--periods", "4--5", kFile},
      {"--start", "1988-01-01", "--periods", "0", kFile},
      {"--start", "1988-01-01", "--periods", "65", kFile},                   // 455 days
      {"--start", "1988-01-01", "--periods", "1", "--repeat", "21", kFile},  // 21 periods
      {"--start", "1988-01-01", "--orientation", "X", kFile},
      {"--start", "1988-01-01", "--business-day", "1987-12-31", kFile},
      {"--start", "1988-01-01", "--business-day", "1988-12-30", kFile},  // after the last period
      {"--start", "1988-01-01", "--bogus", kFile},
  };
  for (const auto& args : cases) {
    // The first case has a single argument, so args[1] is read only when there is one.
    EXPECT_EQ(run(args), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(err.str().empty());
    EXPECT_FALSE(fs.exists(kFile));
  }
}

TEST_F(KvcalendarTest, WritesOverAnExistingFileOnlyWhenAskedTo) {
  fs.set(kFile, "figures");
  // An existing file gives exit code 1, unlike the argument mistakes above, which give 2, and its
  // content must stay untouched.
  EXPECT_EQ(run({"--start", "1988-01-01", kFile}), 1);
  EXPECT_EQ(*fs.get(kFile), "figures");
  EXPECT_EQ(run({"--start", "1988-01-01", "--replace", kFile}), 0);
  EXPECT_EQ(fs.get(kFile)->size(), 450u * 430u);
}

}  // namespace
}  // namespace kv::tools
