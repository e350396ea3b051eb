// The posting-date routine: the dates a load finds on calendars written by
// kvcalendar, the checks and their three screens on broken calendars, and
// how few records a load reads.
#include "calendar/postdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "calendar/daynum.h"
#include "frame/job.h"
#include "storefiles/fin_file.h"
#include "support/fake_env.h"

namespace kv::calendar {
namespace {

using storefiles::FinRecord;
using storefiles::kFinRecordLength;

// The float day number widens to double without loss, so sums made from it compare exactly with
// the dates a load returns.
double day(int y, int m, int d) { return days::day_number(days::Date{y, m, d}); }

// 1 January 1988, a Friday; twelve periods of 4-4-5 weeks (364 days).
const days::Date kYearStart{1988, 1, 1};
// Record 1 of the calendar holds this day.
const double kStart = day(1988, 1, 1);
// Records count from 1 and each stands for one day, so record 1 is the start itself and record 100
// is 99 days later, 9 April 1988.
double on_record(std::int64_t r) { return kStart + static_cast<double>(r - 1); }

// The date of a day number.
days::Date date_on(double x) {
  // The calendar functions work in single precision. Day numbers are whole and small enough for
  // the cast to be exact.
  const auto f = static_cast<float>(x);
  const float year = days::year_of(f);
  const float day_of_year = days::day_of_year(f);
  const int month = days::month_of(day_of_year, year);
  return {static_cast<int>(year), month, static_cast<int>(days::day_of_month(year, month, day_of_year))};
}

// Builds the bytes of a whole calendar file whose business day lies on the given record. The
// default list of 4, 4 and 5 weeks repeated four times gives twelve periods and 13 * 7 * 4 = 364
// days.
std::string calendar(int business_record, char orientation = 'D', const std::string& periods = "4-4-5",
                     int repeat = 4) {
  // The name before the double colon is looked up among namespaces and types only, so it finds the
  // namespace although this function has the same name.
  calendar::CalendarPlan plan;
  plan.start = kYearStart;
  plan.orientation = orientation;
  plan.period_days = calendar::parse_period_list(periods, repeat);
  plan.business_day = date_on(on_record(business_record));
  return calendar::build_calendar(plan);
}

// Returns a copy of record r, so changes to it reach the file bytes only through put_record.
// Neither function checks bounds: the bytes must already hold record r, which counts from 1.
FinRecord record_of(const std::string& bytes, std::int64_t r) {
  FinRecord::Bytes raw;
  std::copy_n(bytes.data() + (r - 1) * kFinRecordLength, kFinRecordLength, raw.begin());
  return FinRecord(raw);
}
void put_record(std::string& bytes, std::int64_t r, const FinRecord& record) {
  std::copy_n(record.data(), kFinRecordLength, bytes.data() + (r - 1) * kFinRecordLength);
}

// A record file over bytes in memory that remembers which records were read.
class SpyFile : public platform::RecordFile {
 public:
  explicit SpyFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t record_length() const override { return kFinRecordLength; }
  std::uint64_t length() override { return bytes_.size(); }
  // A single read goes through read_many, so both ways of reading end up in the same list.
  void read(std::int64_t record, char* buffer) override { read_many(record, 1, buffer); }
  // Writes are counted and otherwise dropped. The bytes stay as they were, and a test can require
  // that the count is zero.
  void write(std::int64_t, const char*) override { ++writes; }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    for (std::int64_t r = first; r < first + count; ++r) {
      // Each record of a block is noted on its own, so a block read that runs too far shows up
      // just like a single read.
      read_records.push_back(r);
      const std::size_t off = static_cast<std::size_t>(r - 1) * kFinRecordLength;
      char* out = buffer + (r - first) * kFinRecordLength;
      // The buffer is cleared first, so a record beyond the end, or the missing tail of a partly
      // stored one, reads as null bytes instead of raising an error.
      std::fill_n(out, kFinRecordLength, '\0');
      if (off < bytes_.size()) std::copy_n(bytes_.data() + off, std::min(kFinRecordLength, bytes_.size() - off), out);
    }
  }
  void write_many(std::int64_t, std::int64_t, const char*) override { ++writes; }

  std::vector<std::int64_t> read_records;
  int writes = 0;

 private:
  std::string bytes_;
};

// Expected values are mostly given as record numbers and turned into dates by on_record. For
// record 100, periods 1 to 3 take 28 + 28 + 35 = 91 days, so period 4 starts at 92; fourteen full
// weeks take 98 days, so week 15 starts at 99.
struct DatesCase {
  const char* what;
  int business_record;
  int days_to_today;  // today = business date + this
  int period, week;
  int period_start, period_end, week_start;  // records
  double previous_period_start;              // a day number
  const char* close_list;
};

// The close_list stays empty while the business day is today. Once today is later it holds "/DAY",
// followed by "/WEEK", "/PERIOD" and "/YEAR" when the business day is the last one of each.
class LoadDates : public ::testing::TestWithParam<DatesCase> {};

TEST_P(LoadDates, FindsTheDatesOfTheBusinessDay) {
  const DatesCase& c = GetParam();
  SpyFile file(calendar(c.business_record));
  const double today = on_record(c.business_record) + c.days_to_today;
  const CalendarLoad load = read_calendar(file, today);
  // With a fault there are no dates worth comparing, so the assertion ends the test here.
  ASSERT_EQ(load.fault, CalendarFault::None);
  const PostingDates& d = load.dates;
  EXPECT_EQ(d.today, today);
  EXPECT_EQ(d.orientation, 'D');
  EXPECT_EQ(d.year_start, kStart);
  EXPECT_EQ(d.year_end_record, 364);
  EXPECT_EQ(d.year_end, on_record(364));
  EXPECT_EQ(d.business_record, c.business_record);
  EXPECT_EQ(d.business_date, on_record(c.business_record));
  EXPECT_EQ(d.current_period, c.period);
  EXPECT_EQ(d.current_week, c.week);
  EXPECT_EQ(d.period_start, on_record(c.period_start));
  EXPECT_EQ(d.period_end, on_record(c.period_end));
  // This is a day number rather than a record, because the first period has no earlier one in the
  // file: its row expects 1 January 1980.
  EXPECT_EQ(d.previous_period_start, c.previous_period_start);
  EXPECT_EQ(d.week_start, on_record(c.week_start));
  EXPECT_EQ(d.close_list, c.close_list);
  EXPECT_EQ(file.writes, 0);
  // The calendar has 450 slots, so any record number outside 1 to 450 is a read outside the table,
  // even if this file would answer it with null bytes.
  for (auto r : file.read_records) EXPECT_TRUE(r >= 1 && r <= 450) << r;
}

// Periods: 1-28, 29-56, 57-91, 92-119, ..., 302-329, 330-364; weeks of seven days
// from record 1.
INSTANTIATE_TEST_SUITE_P(
    Calendar, LoadDates,
    ::testing::Values(
        DatesCase{"first day of the year, today", 1, 0, 1, 1, 1, 28, 1, day(1980, 1, 1), ""},
        DatesCase{"period 2", 30, 1, 2, 5, 29, 56, 29, kStart, "/DAY"},
        DatesCase{"middle of period 4", 100, 1, 4, 15, 92, 119, 99, on_record(57), "/DAY"},
        DatesCase{"business day is today", 100, 0, 4, 15, 92, 119, 99, on_record(57), ""},
        DatesCase{"last day of a week", 105, 3, 4, 15, 92, 119, 99, on_record(57), "/DAY/WEEK"},
        DatesCase{"last day of a period", 119, 1, 4, 17, 92, 119, 113, on_record(57), "/DAY/WEEK/PERIOD"},
        DatesCase{"last day of a five-week period", 91, 1, 3, 13, 57, 91, 85, on_record(29), "/DAY/WEEK/PERIOD"},
        DatesCase{"last day of the year", 364, 1, 12, 52, 330, 364, 358, on_record(302), "/DAY/WEEK/PERIOD/YEAR"},
        DatesCase{"last day of the year, not yet due", 364, 0, 12, 52, 330, 364, 358, on_record(302), ""}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the other
      // characters of the description are replaced. Two descriptions that differ only in such
      // characters would collide.
      std::string name = info.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

TEST(LoadCalendar, ReachedFutureAndEmptyDaysGiveBusinessDayAndYearEnd) {
  // Records 1-100 reached, 101-364 future, 365-450 empty slots.
  SpyFile file(calendar(100));
  // Today lies well past the business day, which is allowed. The load must tell the three kinds of
  // record apart: the last reached one is the business day, and the last defined one, not the last
  // slot, is the year end.
  const CalendarLoad load = read_calendar(file, on_record(200));
  ASSERT_EQ(load.fault, CalendarFault::None);
  EXPECT_EQ(load.dates.business_record, 100);
  EXPECT_EQ(load.dates.year_end_record, 364);
}

// The business day is record 105, the last of the week from 99 to 105. With orientation W today
// may be as early as record 99, six days before, while D and A already refuse a today one day
// before the business day.
TEST(LoadCalendar, WeeklyOrientationChecksTheWeekStart) {
  struct Case {
    char orientation;
    int days_to_today;  // from the business day (record 100, week 99-105)
    CalendarFault fault;
  };
  const Case cases[] = {
      {'D', -1, CalendarFault::DateOrder}, {'D', -2, CalendarFault::DateOrder}, {'A', -1, CalendarFault::DateOrder},
      {'W', -1, CalendarFault::None},      {'W', -6, CalendarFault::None},      {'W', -2, CalendarFault::None},
  };
  for (const auto& c : cases) {
    SpyFile file(calendar(105, c.orientation));
    const CalendarLoad load = read_calendar(file, on_record(105) + c.days_to_today);
    EXPECT_EQ(load.fault, c.fault) << c.orientation << " " << c.days_to_today;
  }
  SpyFile file(calendar(105, 'W'));
  // Record 98 belongs to the previous week, so here even the weekly orientation refuses it.
  EXPECT_EQ(read_calendar(file, on_record(98)).fault, CalendarFault::DateOrder);  // before the week start
}

TEST(LoadCalendar, BrokenCalendars) {
  struct Case {
    // Each case is a function that damages a good calendar in one place, together with the fault
    // the load must report.
    const char* what;
    std::function<void(std::string&)> spoil;
    CalendarFault fault;
  };
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, CalendarFault::CalendarError},
      {"part of one record", [](std::string& b) { b.resize(429); }, CalendarFault::CalendarError},
      {"orientation space, as a blank record 1",
       [](std::string& b) {
         FinRecord r = record_of(b, 1);
         r.set_orientation(' ');
         put_record(b, 1, r);
       },
       CalendarFault::Orientation},
      {"orientation lower case",
       [](std::string& b) {
         FinRecord r = record_of(b, 1);
         r.set_orientation('d');
         put_record(b, 1, r);
       },
       CalendarFault::Orientation},
      {"bad orientation wins over a zero date",
       [](std::string& b) {
         // Both faults are put into record 1, so the result shows which check comes first.
         // Swapping the checks would change the screen the user gets.
         FinRecord r = record_of(b, 1);
         r.set_orientation('X');
         r.set_date_text("00000000");
         put_record(b, 1, r);
       },
       CalendarFault::Orientation},
      {"record 1 dated 00000000",
       [](std::string& b) {
         FinRecord r = record_of(b, 1);
         r.set_date_text("00000000");
         put_record(b, 1, r);
       },
       CalendarFault::CalendarError},
      {"business day with a zero month",
       [](std::string& b) {
         // The text is still eight digits, but month 00 is no date. Record 100 is the business
         // day, so the load needs this date.
         FinRecord r = record_of(b, 100);
         r.set_date_text("19880009");
         put_record(b, 100, r);
       },
       CalendarFault::CalendarError},
      {"year end dated 00000000",
       [](std::string& b) {
         // Record 364 is the last defined day. Its date is needed for the year end, so damage far
         // from the business day is noticed too.
         FinRecord r = record_of(b, 364);
         r.set_date_text("00000000");
         put_record(b, 364, r);
       },
       CalendarFault::CalendarError},
      {"a date no probe takes may be zero",
       [](std::string& b) {
         // A load reads only part of the records, and record 200 is not among those whose date it
         // uses. This case depends on the path of the search, so a change to that path may turn it
         // into a fault.
         FinRecord r = record_of(b, 200);
         r.set_date_text("00000000");
         put_record(b, 200, r);
       },
       CalendarFault::None},
      {"file shorter than the year", [](std::string& b) { b.resize(300 * kFinRecordLength); },
       CalendarFault::CalendarError},
  };
  for (const auto& c : cases) {
    // The calendar is built anew for every case, so no damage carries over. In the shortened file
    // the year-end record is missing and reads as null bytes, which gives the calendar error.
    std::string bytes = calendar(100);
    c.spoil(bytes);
    SpyFile file(bytes);
    EXPECT_EQ(read_calendar(file, on_record(150)).fault, c.fault) << c.what;
    EXPECT_EQ(file.writes, 0) << c.what;
  }
}

TEST(LoadCalendar, WeekScanNeverReadsPastRecord450) {
  // 450 defined days: twelve 4-4-5 periods and one of 86 days; weeks of
  // seven days from record 1, week 65 starting at record 449.
  struct Case {
    int business_record, week_start;
  };
  // The periods add up to 364 + 86 = 450 days. Week 65 starts at 64 * 7 + 1 = 449 and has only two
  // days, so a scan for its end would run into record 451 if it were not limited. Record 447 lies
  // in week 64, which starts at 442.
  for (const Case c : {Case{447, 442}, Case{449, 449}, Case{450, 449}, Case{442, 442}}) {
    SpyFile file(calendar(c.business_record, 'D', "4-4-5-4-4-5-4-4-5-4-4-5-86d", 1));
    // Today is the last record, so none of the business days can fail the check of the date order.
    const CalendarLoad load = read_calendar(file, on_record(450));
    ASSERT_EQ(load.fault, CalendarFault::None) << c.business_record;
    EXPECT_EQ(load.dates.year_end_record, 450);
    EXPECT_EQ(load.dates.week_start, on_record(c.week_start)) << c.business_record;
    EXPECT_LE(*std::max_element(file.read_records.begin(), file.read_records.end()), 450) << c.business_record;
  }
}

// load_calendar inside a job: the screens, tones, key and hand-off.
class CalendarJob : public Job {
 public:
  CalendarJob(platform::Env& env, Block& block) : Job(env, block, "KV0FIN4", "6.0:002") {}
  PostingDates dates;
  bool returned = false;

 protected:
  void body() override {
    screen().color(12, 0);  // colours the date-order screen leaves as they are
    // The store number is the one used as the extension of the calendar file the fixture writes.
    dates = load_calendar(*this, env(), block(), "005");
    returned = true;
    end(0);
  }
};

// Holds the fake environment and the block, so that screen, tones, keys and launches can still be
// examined after the job is gone.
class LoadCalendarScreens : public ::testing::Test {
 protected:
  LoadCalendarScreens() {
    block.run_state = 2;
    block.data_dir = fake.dir();
    block.program_dir = "/suite/bin/";
    // These colours show up in the tests as attribute 0x1E, that is 1 * 16 + 14.
    block.normal_fg = 14;
    block.normal_bg = 1;
    // A stopped load must go to kv0000 all the same, so this value differs from the program the
    // tests expect to be launched.
    block.next_program = "kv0dque";
  }
  void write_calendar(const std::string& bytes) { fake.write_file("KVDFIN.005", bytes); }
  // Sets the fake clock to the date of a day number. Tests whose fault does not depend on today
  // leave the clock alone.
  void set_today(double x) {
    const days::Date d = date_on(x);
    fake.clock.set_now({d.year, d.month, d.day, 9, 30, 0, 0});
  }
  // Each call makes a new job, so returned and dates describe the latest run only. They are copied
  // out because the job ends with this function.
  void run() {
    CalendarJob job(fake.env, block);
    run_job(job);
    returned = job.returned;
    dates = job.dates;
  }
  // The files of the data directory (the block file aside) and their sizes.
  std::set<std::string> data_files() const {
    std::set<std::string> names;
    // Names are joined with sizes, so comparing two sets shows files that were added, removed or
    // resized. A rewrite of the same length would not show, which is why other tests compare the
    // contents as well.
    for (const auto& e : std::filesystem::directory_iterator(fake.dir())) {
      const std::string name = e.path().filename().string();
      if (name != "KVBLOCK") names.insert(name + ":" + std::to_string(e.file_size()));
    }
    return names;
  }
  // What all the fault screens have in common: the same three tones in this order, one key taken
  // and a single launch of the main menu. A test must push exactly one key before the run.
  void expect_stopped_to_menu() {
    EXPECT_FALSE(returned);
    using Tone = testing::RecordingSpeaker::Tone;
    EXPECT_EQ(fake.speaker.tones, (std::vector<Tone>{{500, 2}, {3000, 2}, {1500, 2}}));
    // This must be an assertion, because the next lines use the first call and there may be none.
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, "kv0000");
    EXPECT_EQ(fake.launcher.calls[0].program_dir, "/suite/bin/");
    EXPECT_TRUE(fake.keys.exhausted());  // the key was taken
  }

  testing::FakeEnv fake;
  Block block;
  bool returned = false;
  PostingDates dates;
};

// The box starts in column 15, after 14 spaces, so the tests that read the cell in row 9, column
// 15 look at the colours of its left border.
const std::string kTop = "              ╔══════════════════════════════════════════════════════╗";
const std::string kBottom = "              ╚══════════════════════════════════════════════════════╝";

// The business day is one day before today and not the last of its week, so only the day is due
// for closing. No key is pushed, since a usable calendar shows no screen.
TEST_F(LoadCalendarScreens, UsableCalendarReturnsTheDates) {
  write_calendar(calendar(100));
  set_today(on_record(101));
  run();
  EXPECT_TRUE(returned);
  EXPECT_EQ(dates.business_date, on_record(100));
  EXPECT_EQ(dates.close_list, "/DAY");
  EXPECT_TRUE(fake.speaker.tones.empty());
}

TEST_F(LoadCalendarScreens, EmptyFileShowsTheFinancialCalendarErrorBox) {
  write_calendar("");
  fake.keys.push("x");
  // Taken after the calendar is written, so the later comparison covers only what the job itself
  // does to the directory.
  const auto before = data_files();
  run();
  expect_stopped_to_menu();
  EXPECT_EQ(fake.row(8), kTop);
  EXPECT_EQ(fake.row(9), "              ║ Financial Periods Table not correct for store 005.   ║");
  EXPECT_EQ(fake.row(10), "              ║ Please logon to this store, using the F3 key at the  ║");
  EXPECT_EQ(fake.row(11), "              ║ Main Menu. Then proceed to SETUP/STORE SETUP/DEFINE  ║");
  EXPECT_EQ(fake.row(12), "              ║ FINANCIAL PERIODS.                                   ║");
  EXPECT_EQ(fake.row(13), "              ║                                                      ║");
  EXPECT_EQ(fake.row(14), "              ║         [Press any key to return to Main Menu]       ║");
  EXPECT_EQ(fake.row(15), kBottom);
  EXPECT_EQ(fake.screen.cell(9, 15).attr, 0x1E);  // the normal colour pair
  EXPECT_EQ(data_files(), before);
}

// No calendar is written, and the result is the same box as for an empty file. No usable calendar
// may appear as a side effect of the load.
TEST_F(LoadCalendarScreens, MissingFileShowsTheCalendarErrorAndStaysEmpty) {
  fake.keys.push("x");
  run();
  expect_stopped_to_menu();
  EXPECT_EQ(fake.row(9), "              ║ Financial Periods Table not correct for store 005.   ║");
  EXPECT_EQ(fake.read_file("KVDFIN.005"), "");
}

TEST_F(LoadCalendarScreens, ZeroDateOfRecordOneShowsTheCalendarErrorBox) {
  std::string bytes = calendar(100);
  FinRecord r = record_of(bytes, 1);
  r.set_date_text("00000000");
  put_record(bytes, 1, r);
  write_calendar(bytes);
  fake.keys.push("x");
  run();
  expect_stopped_to_menu();
  EXPECT_EQ(fake.row(8), kTop);
  EXPECT_EQ(fake.row(14), "              ║         [Press any key to return to Main Menu]       ║");
  // The file is compared in full, so the damaged record must be left exactly as it was found.
  EXPECT_EQ(fake.read_file("KVDFIN.005"), bytes);
}

TEST_F(LoadCalendarScreens, MissingOrientationShowsTheStarredScreenAtTheCursor) {
  std::string bytes = calendar(100);
  FinRecord r = record_of(bytes, 1);
  // Emptying this field leaves record 1 without an orientation, while its date stays good.
  r.set_field90("");
  put_record(bytes, 1, r);
  write_calendar(bytes);
  fake.keys.push("x");
  // This screen starts at the cursor, so the position set here puts its first line in row 3. The
  // boxes of the other faults appear in rows 8 to 15 wherever the cursor is.
  fake.screen.locate(3, 1);
  run();
  expect_stopped_to_menu();
  EXPECT_EQ(fake.row(3), "*****************************************");
  EXPECT_EQ(fake.row(4), "* Posting orientation not defined under *");
  EXPECT_EQ(fake.row(5), "* DEFINE FINANCIAL PERIODS for store 005*");
  EXPECT_EQ(fake.row(6), "*****************************************");
  EXPECT_EQ(fake.row(7), "");
  EXPECT_EQ(fake.row(8), "Press any key to return to Main Menu...");
  EXPECT_EQ(fake.screen.cell(3, 1).attr, 0x1E);
  EXPECT_EQ(fake.read_file("KVDFIN.005"), bytes);
}

TEST_F(LoadCalendarScreens, BusinessDayAfterTodayShowsTheDateOrderBox) {
  const std::string bytes = calendar(100);
  write_calendar(bytes);
  // Today is record 98, two days before the business day at record 100, which the default
  // orientation D does not allow.
  set_today(on_record(98));
  fake.keys.push("x");
  run();
  expect_stopped_to_menu();
  EXPECT_EQ(fake.row(8), kTop);
  EXPECT_EQ(fake.row(9), "              ║  * * *  INCORRECT DATE ENCOUNTERED STORE [005]* * *  ║");
  EXPECT_EQ(fake.row(10), "              ║ Current date must fall on or before todays date.     ║");
  EXPECT_EQ(fake.row(11), "              ║ Please check current date in financial periods or    ║");
  EXPECT_EQ(fake.row(12), "              ║ todays date.                                         ║");
  EXPECT_EQ(fake.row(13), "              ║                                                      ║");
  EXPECT_EQ(fake.row(14), "              ║          [Press any key to return to main menu]      ║");
  EXPECT_EQ(fake.row(15), kBottom);
  // The attribute 0x0C is 0 * 16 + 12, the pair set in the body of the job before the load. The
  // other two screens switch to the normal colours of the block.
  EXPECT_EQ(fake.screen.cell(9, 15).attr, 0x0C);  // colours left as they were
  EXPECT_EQ(fake.read_file("KVDFIN.005"), bytes);
}

TEST_F(LoadCalendarScreens, LoadReadsAboutSixtyRecordsNotTheYear) {
  // Counting is switched on before the first run, so all reads of the calendar in the loop are
  // seen.
  auto& counting = fake.count_files();
  // The records cover the first and last day of the year as well as starts, ends and middles of
  // periods, so the limit holds for short and long searches alike.
  for (int business : {1, 30, 100, 119, 200, 330, 364}) {
    write_calendar(calendar(business));
    set_today(on_record(364));
    // The counter would otherwise add up over the loop and break the limit after a few business
    // days.
    counting.reset_counts();
    run();
    ASSERT_TRUE(returned) << business;
    const auto reads = counting.records_read(fake.path("KVDFIN.005"));
    // Reading the year through would take at least 364 records, far above this limit. The check
    // that more than zero were read shows that the counter watches the right path.
    EXPECT_LE(reads, 70) << "business day record " << business;
    EXPECT_GT(reads, 0);
    EXPECT_EQ(counting.records_written(fake.path("KVDFIN.005")), 0);
  }
}

}  // namespace
}  // namespace kv::calendar
