// kvdump's views of the invoice and history files and of the calendar
// around the business day.
#include "tools/kvdump_close.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar_builder.h"
#include "kvdump_fixture.h"

namespace kv::tools {
namespace {

class KvdumpCloseTest : public KvdumpFixture {
 protected:
  KvdumpCloseTest() { add_close_dumps(registry); }
};

TEST_F(KvdumpCloseTest, InvoicesShowFlagDateHowTheCloseReadsItAndTheRest) {
  std::string text(200, ' ');
  text.replace(0, 7, " 010100");
  text.replace(7, 12, "TABLE 4, $9 ");
  std::string binary(200, '\0');
  binary.replace(0, 7,
                 "D1231\xFF"
                 "9");
  binary[7] = '\x01';
  std::string half = text.substr(0, 120);  // nearest whole number: a third record
  fs.set("d/KVDINVO.005", text + binary + half);
  EXPECT_EQ(dump({"d/KVDINVO.005"}), 0) << err.str();
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "record,flag,date,reads_as,rest");
  EXPECT_EQ(lines[1], "1, ,010100,2000-01-01,\"TABLE 4, $9\"");
  EXPECT_EQ(lines[2].substr(0, 27), "2,D,hex:31323331FF39,unread");
  EXPECT_EQ(lines[2].substr(lines[2].find(",hex:01"), 11), ",hex:010000");
  // The missing bytes of the short record read as zero bytes.
  EXPECT_EQ(lines[3].substr(0, 36), "3, ,010100,2000-01-01,hex:5441424C45");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 4), "0000");
}

TEST_F(KvdumpCloseTest, HistoryShowsEachLineByItsDate) {
  fs.set("d/KVDHIST.005", "030188 kept 12.5\r\n1299 short\n123199,last");
  EXPECT_EQ(dump({"d/KVDHIST.005"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "record,date,reads_as,line\n"
            "1,030188,1988-03-01, kept 12.5\n"
            "2,1299 s,unreadable,hort\n"
            "3,123199,1999-12-31,\",last\"\n");
  EXPECT_EQ(dump({"d/KVDHIST.009"}), 1);
  EXPECT_FALSE(fs.get("d/KVDHIST.009"));
}

TEST_F(KvdumpCloseTest, CalendarViewShowsTheDaysAroundTheBusinessDay) {
  calendar::CalendarPlan plan;
  plan.start = {1988, 1, 1};
  plan.period_days = calendar::parse_period_list("4-4-5", 4);
  plan.business_day = days::Date{1988, 1, 29};  // record 29, the first day of period 2
  fs.set("d/KVDFIN.005", calendar::build_calendar(plan));
  EXPECT_EQ(dump({"--calendar", "d/KVDFIN.005"}), 0) << err.str();
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "record,date,day,period,week,reached,status,period_mark,business");
  EXPECT_EQ(lines[1], "22,19880122,FRI,1,4,C, ,P,");
  EXPECT_EQ(lines[8], "29,19880129,FRI,2,5,C, ,C,<");
  EXPECT_EQ(lines[9], "30,19880130,SAT,2,5, ,F,C,");
  EXPECT_EQ(lines[15], "36,19880205,FRI,2,6, ,F,C,");

  // A calendar without a reached day has no business day to show.
  fs.set("d/KVDFIN.006", std::string(430, '\0'));
  EXPECT_EQ(dump({"--calendar", "d/KVDFIN.006"}), 1);
  EXPECT_EQ(dump({"--calendar"}), 2);
  EXPECT_NE(err.str().find("kvdump --calendar FILE"), std::string::npos);
}

}  // namespace
}  // namespace kv::tools
