// The year rebuild on a calendar held in memory: a last period of 28 days
// that starts on the week-start weekday, rebuilt on its last day.
#include "close/year_rebuild.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar_builder.h"
#include "platform/files/memory_files.h"
#include "storefiles/fin_file.h"
#include "storefiles/fin_view.h"
#include "support/fake_env.h"

namespace kv::close {
namespace {

using storefiles::FinRecord;

// The eleven periods before it take 47 weeks, 329 days, so the last one starts at record 330; 28
// days on, record 357 is 22 December 1988.
constexpr int kLastPeriodFirst = 330;  // 12 periods, the last of 4 weeks: records 330-357
constexpr int kYearEnd = 357;

// The constructor builds the calendar in `bytes` and keeps a copy in `before`; rebuild() changes
// only `bytes`, so a test can compare each moved day with its source.
class YearRebuild : public ::testing::Test {
 protected:
  YearRebuild() {
    calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.orientation = 'W';
    plan.period_days = calendar::parse_period_list("4-4-5-4-4-5-4-4-5-4-4-4", 1);
    plan.business_day = days::Date{1988, 12, 22};  // record 357
    bytes = calendar::build_calendar(plan);
    // Figures in the last period's days, and in a day of the period before.
    storefiles::FinFile fin(records(storefiles::kFinRecordLength));
    // Each record gets its own figures (record 330 holds 1330.25 in field 1), so a day moved to
    // the wrong place shows up.
    for (int r = kLastPeriodFirst - 1; r <= kYearEnd; ++r) {
      FinRecord day = fin.read(r);
      day.set_field(1, 1000.25 + r);
      day.set_field(85, r);
      fin.write(r, day);
    }
    before = bytes;
  }
  // Every call opens another file over the same `bytes`, which lets day records and the shorter
  // view records, each with its own length, reach one calendar.
  std::unique_ptr<platform::RecordFile> records(std::size_t length) {
    return std::make_unique<platform::MemoryRecordFile>(bytes, length);
  }
  calendar::CalendarLoad load(double today) {
    auto file = records(storefiles::kFinRecordLength);
    return calendar::read_calendar(*file, today);
  }
  // Records count from 1, so record r starts at (r - 1) times the record length; `from` may be
  // either `bytes` or `before`.
  FinRecord day(int r, const std::string& from) {
    FinRecord::Bytes b;
    from.copy(b.data(), b.size(), static_cast<std::size_t>(r - 1) * storefiles::kFinRecordLength);
    return FinRecord(b);
  }
  // Must return void, because the ASSERT macros leave the function with a plain return. The load
  // has to find all four spans due before the rebuild starts.
  void rebuild() {
    const double today = days::day_number(days::Date{1988, 12, 23});
    const auto loaded = load(today);
    ASSERT_EQ(loaded.fault, calendar::CalendarFault::None);
    ASSERT_EQ(loaded.dates.close_list, "/DAY/WEEK/PERIOD/YEAR");
    auto file = records(storefiles::kFinRecordLength);
    rebuild_year(
        *file, [&] { return records(storefiles::kFinViewRecordLength); }, loaded.dates, screen);
  }

  std::string bytes, before;
  testing::RecordingDisplay display;
  platform::Screen screen{&display};
};

TEST_F(YearRebuild, LastPeriodBecomesPeriodOneBeforeAProvisionalPeriodTwo) {
  rebuild();
  ASSERT_EQ(bytes.size(), 450u * 430u);
  for (int r = 1; r <= 450; ++r) {
    SCOPED_TRACE(r);
    const FinRecord d = day(r, bytes);
    if (r <= 28) {
      // Record 1 is compared with old record 330, record 28 with old record 357.
      const FinRecord old = day(kLastPeriodFirst + r - 1, before);
      EXPECT_EQ(d.date_text(), old.date_text());
      EXPECT_EQ(d.period(), 1);
      // Weeks run on across the period boundary: records 22-28 are week 5, record 29 opens week 6
      // and record 128 falls in week 20.
      EXPECT_EQ(d.week(), 2 + (r - 1) / 7);
      EXPECT_EQ(d.day_name(), old.day_name());
      EXPECT_EQ(d.status(), ' ');
      EXPECT_EQ(d.reached(), 'C');
      EXPECT_EQ(d.period_mark(), 'C');
      EXPECT_EQ(std::string_view(d.data(), 380), std::string_view(old.data(), 380));  // its figures
    } else if (r <= 128) {
      EXPECT_EQ(d.period(), 2);
      EXPECT_EQ(d.week(), 6 + (r - 29) / 7);
      EXPECT_EQ(d.status(), 'F');
      EXPECT_EQ(d.reached(), ' ');
      EXPECT_EQ(d.period_mark(), ' ');
    } else {
      EXPECT_EQ(d.date_text(), "00000000");
      EXPECT_EQ(d.period(), 0);
      EXPECT_EQ(d.week(), 0);
      EXPECT_EQ(d.status(), 'Z');
    }
    if (r > 28) {
      // Takes in records 329-357, which held figures before the rebuild, so the moved days must
      // not leave theirs behind.
      for (int f = 1; f <= 85; ++f) ASSERT_EQ(d.field(f), 0) << f;
    }
  }
  // Compared with the old record 1, not with record 330, whose day now stands there.
  EXPECT_EQ(day(1, bytes).field90(), day(1, before).field90());
  EXPECT_EQ(day(1, bytes).orientation(), 'W');
  EXPECT_EQ(day(29, bytes).date_text(), "19881223");
  EXPECT_EQ(day(128, bytes).date_text(), "19890401");

  // The rebuilt calendar must load again: record 28 ends a period but the year now ends at 128, so
  // YEAR drops out of the close list.
  const auto next = load(days::day_number(days::Date{1988, 12, 23}));
  ASSERT_EQ(next.fault, calendar::CalendarFault::None);
  EXPECT_EQ(next.dates.business_record, 28);
  EXPECT_EQ(next.dates.year_end_record, 128);
  EXPECT_EQ(next.dates.close_list, "/DAY/WEEK/PERIOD");
}

TEST_F(YearRebuild, ViewWritesLeaveTheDayRecordsFiguresAlone) {
  // Through the view alone: every byte before 387 stays.
  std::string copy = before;
  platform::MemoryRecordFile view(copy, storefiles::kFinViewRecordLength);
  storefiles::FinViewRecord record;
  view.read(storefiles::fin_view_record(kYearEnd), record.data());
  EXPECT_EQ(record.date_text(), "19881222");
  record.set_date_text("20260630");
  record.set_week(99);
  record.set_status('Z');
  view.write(storefiles::fin_view_record(kYearEnd), record.data());
  // Offset of record 357 from 0: 356 * 430 = 153080. Only the record's bytes from 387 to 429 may
  // differ.
  const std::size_t at = (kYearEnd - 1) * 430u;
  EXPECT_EQ(copy.substr(0, at + 387), before.substr(0, at + 387));
  EXPECT_EQ(copy.substr(at + 430), before.substr(at + 430));
  EXPECT_EQ(day(kYearEnd, copy).date_text(), "20260630");
  EXPECT_EQ(day(kYearEnd, copy).week(), 99);
  EXPECT_EQ(day(kYearEnd, copy).status(), 'Z');
}

TEST_F(YearRebuild, PrintsItsThreeSteps) {
  rebuild();
  std::string printed;
  for (const auto& e : display.log) {
    // Drops "print" and the word after it, keeping the text behind the second space; the bar
    // separates one print from the next.
    if (e.rfind("print ", 0) == 0) printed += e.substr(e.find(' ', 6) + 1) + "|";
  }
  EXPECT_EQ(printed,
            "Moving last period to first period...|Resetting financial file after period 1...|Writing dates and "
            "period information to fin file...|");
}

}  // namespace
}  // namespace kv::close
