// The days a demo store booked before its first night: written into the
// calendar's days before the day given, by the day of the week, rounded as
// the figure is given; nothing else of the file changes.
#include "tools/booked_days.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/run_error.h"
#include "storefiles/fin_file.h"
#include "support/memory_file_system.h"
#include "tools/kvcalendar.h"

namespace kv::tools {
namespace {

TEST(BookedDays, TheDaysBeforeTheDayGivenByTheirWeekday) {
  testing::MemoryFileSystem fs;
  const std::string file = "/data/KVDFIN.001";
  std::ostringstream out, err;
  ASSERT_EQ(run_kvcalendar(fs, {"--start", "1987-12-03", "--business-day", "1988-01-04", file}, out, err), 0)
      << err.str();
  const std::string before = *fs.get(file);
  EXPECT_EQ(book_days_before(fs, file, "19880104", {parse_day_figure("1=2000.00"), parse_day_figure("5=180")}), 32);

  storefiles::FinFile fin(fs, file);
  const auto thursday = fin.read(1);  // 12-03, within 4 % of the figures given
  EXPECT_NEAR(thursday.field(1), 2000, 80);
  EXPECT_NEAR(thursday.field(1), std::round(thursday.field(1) * 100) / 100, 1e-9);
  EXPECT_NEAR(thursday.field(5), 180, 8);
  EXPECT_EQ(thursday.field(5), std::round(thursday.field(5)));
  EXPECT_GT(fin.read(3).field(1), fin.read(5).field(1));                // a Saturday over a Monday
  EXPECT_NE(fin.read(5).field(1), fin.read(12).field(1));               // and not every Monday alike
  for (int r : {33, 34, 400}) EXPECT_EQ(fin.read(r).field(1), 0) << r;  // from the day given on
  for (int f = 2; f <= 85; ++f) {
    if (f != 5) {
      EXPECT_EQ(fin.read(1).field(f), 0) << f;
    }
  }
  EXPECT_EQ(std::string(fs.get(file)->data() + 380, 50), before.substr(380, 50));  // the calendar entry kept
}

TEST(BookedDays, AFigureIsAFieldAndANumber) {
  EXPECT_EQ(parse_day_figure("27=84.44").field, 27);
  EXPECT_EQ(parse_day_figure("27=84.44").figure, "84.44");
  for (const char* bad : {"", "5", "=180", "5=", "5=-3", "5=1e3", "0=1", "85=1", "x=1", "5=1.2.3", "123=1"})
    EXPECT_THROW(parse_day_figure(bad), RunError) << bad;
}

}  // namespace
}  // namespace kv::tools
