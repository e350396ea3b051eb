// The store's day for the manager's page: read from the store files as the
// conversion and the posting leave them, and kept in the night's directory
// until the pages are made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calendar/calendar_builder.h"
#include "report/store_day_file.h"
#include "report/store_day_reader.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_file.h"
#include "storefiles/table_index.h"
#include "support/counting_file_system.h"
#include "support/memory_file_system.h"

namespace kv::night {
namespace {

using ::testing::ElementsAre;

// The trailing slash is part of the value: a file name is appended to the directory as it stands,
// which gives paths such as data/KVDFIN.005.
constexpr const char* kData = "data/";

// The helpers write files of store 005 into one in-memory file system, and a test then hands that
// file system to the reader. A helper that a test does not call leaves its file missing, so many
// of the tests also cover a day for which only some of the files exist.
class StoreDayFiles : public ::testing::Test {
 protected:
  // The arguments follow the field order of the record, cost in field 4 before hours in field 5,
  // while the HourFigures the tests compare with take hours before cost. Keep that in mind when
  // adding a case: hour(24, 10.5f, 2, 3.25f, 0.5f) is expected back as {10.5f, 2, 0.5f, 3.25f}.
  void hour(int record, float net, float trans, float cost, float hours) {
    auto file = storefiles::select_store_file(fs, 4, kData, "005");
    file.clear();
    file.set_single(1, net);
    file.set_single(2, trans);
    file.set_single(4, cost);
    file.set_single(5, hours);
    file.write(record);
  }
  void item(int record, const std::string& name, float plu, std::int16_t quantity, float amount) {
    auto file = storefiles::select_store_file(fs, 3, kData, "005");
    file.clear();
    file.set_text(1, name);
    file.set_single(2, plu);
    // The quantity is an integer field and the amount a single, so each needs the setter of its
    // own type.
    file.set_integer(34, quantity);
    file.set_single(4, amount);
    file.write(record);
  }
  // A calendar from 1 January 1988 whose business day is the 4th, with the
  // figures the posting put into that day.
  void calendar(std::map<int, double> fields) {
    calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = calendar::parse_period_list("4-4-5", 4);
    plan.business_day = days::Date{1988, 1, 4};
    fs.set("data/KVDFIN.005", calendar::build_calendar(plan));
    storefiles::FinFile fin(fs, "data/KVDFIN.005");
    // Record n is the nth day of the calendar, so record 4 is 4 January. The day is read, changed
    // and written back so that whatever the builder put into it besides these fields stays.
    auto day = fin.read(4);
    for (auto [f, v] : fields) day.set_field(f, v);
    fin.write(4, day);
  }
  // The poll list of KVD055 record 4 from entry 16 on.
  void poll_list(const std::vector<int>& tables) {
    // Entries are ten bytes long and counted from 1, so entry n starts at byte (n - 1) * 10. The
    // first table lands in entry 16 at byte 150, the second in entry 17 at byte 160, and only the
    // two bytes of the table number are filled.
    std::string record(storefiles::kSetupRecordLength, '\0');
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const auto bytes = mbf::from_integer(static_cast<std::int16_t>(tables[i]));
      record[(15 + i) * 10] = static_cast<char>(bytes[0]);
      record[(15 + i) * 10 + 1] = static_cast<char>(bytes[1]);
    }
    // Three records of zero bytes come first so that the filled one is record 4.
    fs.set("data/KVD055.005", std::string(3 * storefiles::kSetupRecordLength, '\0') + record);
  }
  // Writes a table index with a record for every table from 0 to 80, in order. Only the tables
  // listed get a byte count; its size does not matter to the tests, only that it is not zero,
  // since a polled table without bytes is not expected to arrive.
  void register_has(const std::vector<int>& tables) {
    std::string index;
    for (int t = 0; t <= 80; ++t) {
      storefiles::TableEntry e;
      e.table = static_cast<float>(t);
      if (std::find(tables.begin(), tables.end(), t) != tables.end()) e.byte_count = 64;
      index += storefiles::format_index_record(e);
    }
    fs.set("data/KVDINDX.005", index);
  }

  // A calendar from 1 January 1988 (4-4-5 weeks; week 2 runs from Friday the
  // 8th) whose business day is `business`; day record r holds net sales
  // 100·r, transactions 10·r and labour dollars 10·r up to that day.
  void booked_calendar(int business) {
    calendar::CalendarPlan plan;
    plan.start = {1988, 1, 1};
    plan.period_days = calendar::parse_period_list("4-4-5", 4);
    plan.business_day = days::Date{1988, 1, business};
    fs.set("data/KVDFIN.005", calendar::build_calendar(plan));
    storefiles::FinFile fin(fs, "data/KVDFIN.005");
    // Day records count from 1 January, so r is both the record number and the day of the month.
    // Days after the business day keep what the builder wrote, which lets the tests tell a day not
    // yet booked from one that took nothing.
    for (int r = 1; r <= business; ++r) {
      auto day = fin.read(r);
      day.set_field(1, 100.0 * r);
      day.set_field(5, 10.0 * r);
      day.set_field(27, 10.0 * r);
      // Fields 11 and 21 feed the over and short check. The 7 added to field 21 keeps it apart
      // from net sales, so on the 11th it reads 1107 against 1100 and a mixed-up field shows.
      day.set_field(11, 7.5);
      day.set_field(21, 100.0 * r + 7);
      day.set_field(85, -0.5);
      fin.write(r, day);
    }
  }
  void pos(int record, const std::string& name, float count, double amount) {
    storefiles::PosFile file(fs, "data/KVDPOS.005");
    file.write(record, {name, count, amount});
  }

  // GoogleTest builds a new fixture for each test, so every test starts with no files at all.
  testing::MemoryFileSystem fs;
};

// Record 24 is the hour from midnight and must land in slot 0, while record 13 stays in slot 13.
// Items are ordered by amount, 130.8 before 39.6 before -2.5, and keep the number of the record
// they came from. The item with neither quantity nor amount is dropped, but the refund stays
// although both its figures are negative.
TEST_F(StoreDayFiles, HoursRunFromMidnightAndItemsSoldComeLargestFirst) {
  hour(24, 10.5f, 2, 3.25f, 0.5f);  // the hour from midnight
  hour(13, 412.5f, 37, 38.25f, 4.5f);
  item(1, "FRIES", 2001, 40, 39.6f);
  item(2, "NOT SOLD", 2002, 0, 0);
  item(3, "CHEESEBURGER", 1234.002f, 12, 130.8f);
  item(4, "REFUND", 2003, -1, -2.5f);

  const KeptDay day = read_store_day(fs, kData, "005", "19880105");
  EXPECT_EQ(day.hours[0], (HourFigures{10.5f, 2, 0.5f, 3.25f}));
  EXPECT_EQ(day.hours[13], (HourFigures{412.5f, 37, 4.5f, 38.25f}));
  EXPECT_EQ(day.hours[23], HourFigures{});
  ASSERT_EQ(day.items.size(), 3u);
  EXPECT_EQ(day.items[0], (SoldItem{3, "CHEESEBURGER", 1234.002f, 12, 130.8f}));
  EXPECT_EQ(day.items[1].name, "FRIES");
  EXPECT_EQ(day.items[2].name, "REFUND");
  // Only reading: nothing was made that was not there.
  EXPECT_FALSE(fs.exists("data/KVDFIN.005"));
  EXPECT_FALSE(fs.exists("data/plulist.005"));
}

// A field is shown when an instruction posts into it or when it holds a figure, so a posted zero
// is kept and an unposted zero is not. The names of fields 1, 2 and 5 come from the definitions
// that ensure_created writes; only field 40 is named by the test.
TEST_F(StoreDayFiles, TheCalendarDayShowsThePostedFieldsByTheirDefinitions) {
  calendar({{1, 2598.7}, {5, 212}, {40, 15.5}, {60, 3}});
  {
    storefiles::DefinitionFile definitions(fs, "data/KVDDFINA.005");
    definitions.ensure_created();
    auto d = definitions.read(40);
    d.name = "INT LABOR HOURS";
    definitions.write(40, d);
    // Posting into 1 and 2 (which took nothing today); the rest are
    // creation records that post nothing.
    storefiles::InstructionFile instructions(fs, "data/KVDDFINB.005");
    instructions.ensure_created();
    // The first number is the field posted into and the third the record of the register's totals
    // it is taken from.
    instructions.write(1, {1, '+', 7, 'A', "          "});
    instructions.write(2, {2, '+', 8, 'A', "          "});
  }
  // The night after midnight of the 5th reads the day it posted, the 4th.
  const KeptDay day = read_store_day(fs, kData, "005", "19880105");
  EXPECT_EQ(day.calendar_date, "19880104");
  std::vector<std::string> shown;
  for (const auto& f : day.financial_fields)
    shown.push_back(std::to_string(f.field) + " " + f.name + " " + std::to_string(f.value));
  // Field 2 is posted into and holds 0; 60 is undefined but holds a figure.
  EXPECT_THAT(shown, ElementsAre("1 NET SALES 2598.700000", "2 DEPOSIT 0.000000", "5 TRANSACTION COUNT 212.000000",
                                 "40 INT LABOR HOURS 15.500000", "60 undefined 3.000000"));
  // A business day after the night's day is a calendar the jobs refuse.
  EXPECT_EQ(read_store_day(fs, kData, "005", "19880103").calendar_date, "");
  // An empty calendar file must give a day without a date, not an error.
  fs.set("data/KVDFIN.005", "");
  EXPECT_EQ(read_store_day(fs, kData, "005", "19880105").calendar_date, "");
}

// The spans can be checked by hand because day r is worth 100 * r. The week of the 8th to the 11th
// is 800 + 900 + 1000 + 1100 = 3800 over 4 days, and the period is 100 * (1 + ... + 11) = 6600
// over 11 days. Last week is the same weekday seven days earlier, the 4th, with 400.
TEST_F(StoreDayFiles, TheBooksGiveTheRegistersTotalsAndTheDayInItsSpans) {
  booked_calendar(11);  // Monday the 11th
  {
    storefiles::DefinitionFile definitions(fs, "data/KVDDFINA.005");
    definitions.ensure_created();
    // The flag Y takes a field into the check. The sign D comes out as true in the expected
    // CheckPart and a blank as false.
    for (auto [field, sign] : {std::pair{1, 'D'}, std::pair{11, 'D'}, std::pair{21, ' '}}) {
      auto d = definitions.read(field);
      d.over_short_flag = 'Y';
      d.over_short_sign = sign;
      if (field == 21) d.name = "CASH";
      definitions.write(field, d);
    }
    storefiles::InstructionFile instructions(fs, "data/KVDDFINB.005");
    instructions.ensure_created();
    instructions.write(1, {1, '+', 3, 'A', "          "});
    instructions.write(2, {5, '+', 3, 'C', "          "});
    instructions.write(3, {85, '+', 1, 'A', "          "});  // never posted: no group
  }
  pos(1, "GROSS 1", 212, 2611.2);
  // A total with neither count nor amount is left out of the lines, so record 2 must not appear
  // below.
  pos(2, "VOIDS 3", 0, 0);
  pos(3, "NET SALES 2", 80, 1100);
  const KeptDay day = read_store_day(fs, kData, "005", "19880112");
  EXPECT_EQ(day.calendar_date, "19880111");
  // The last member lists the fields a total is posted into. Instructions 1 and 2 both name record
  // 3, one by amount and one by count, hence {1, 5}.
  EXPECT_THAT(day.pos_totals,
              ElementsAre(PosLine{1, "GROSS 1", 212, 2611.2, {}}, PosLine{3, "NET SALES 2", 80, 1100, {1, 5}}));
  EXPECT_THAT(day.over_short_parts,
              ElementsAre(CheckPart{1, "NET SALES", true, 1100}, CheckPart{11, "SALES TAX", true, 7.5},
                          CheckPart{21, "CASH", false, 1107}));
  const DayContext& c = day.context;
  EXPECT_EQ(c.period_number, 1);
  EXPECT_EQ(c.week_number, 2);
  EXPECT_EQ(c.day, (SpanFigures{1100, 110, 110, 0, 1}));
  EXPECT_EQ(c.last_week_date, "19880104");
  EXPECT_EQ(c.last_week, (SpanFigures{400, 40, 40, 0, 1}));
  EXPECT_EQ(c.week, (SpanFigures{3800, 380, 380, 0, 4}));     // Friday the 8th to Monday
  EXPECT_EQ(c.period, (SpanFigures{6600, 660, 660, 0, 11}));  // from the year start
  EXPECT_EQ(c.year, c.period);
  // The list covers the whole period, four weeks or 28 days, and not just the booked part. Index i
  // is 1 January plus i days, so index 11 is the 12th, after the business day, and has a date but
  // no figures.
  ASSERT_GE(day.period_days.size(), 28u);
  EXPECT_EQ(day.period_days[0], (PeriodDay{"19880101", 100, 10}));
  EXPECT_EQ(day.period_days[10], (PeriodDay{"19880111", 1100, 110}));
  EXPECT_EQ(day.period_days[11], (PeriodDay{"19880112", std::nullopt, std::nullopt}));

  // The first week of the year has no last week; a field the definitions
  // do not name has no figure.
  booked_calendar(4);
  {
    storefiles::DefinitionFile definitions(fs, "data/KVDDFINA.005");
    auto d = definitions.read(27);
    // Renaming field 27 takes the labour figure away although the day records still hold it: the
    // figure is found by the name in the definitions, not by a fixed field number. The week then
    // gives 1000 in sales, 100 transactions and no labour value.
    d.name = "CREW PAY";
    definitions.write(27, d);
  }
  const KeptDay early = read_store_day(fs, kData, "005", "19880105");
  EXPECT_EQ(early.context.last_week_date, "");
  EXPECT_FALSE(early.context.last_week);
  ASSERT_TRUE(early.context.week);
  EXPECT_EQ(*early.context.week, (SpanFigures{1000, 100, std::nullopt, 0, 4}));
}

TEST_F(StoreDayFiles, LabourIsTheRegistersTimeAtThePayrollsRates) {
  // Table 33 in its short layout: employee number field at 3-12, job codes
  // at 13-18, hours and minutes at 19-30, the name from 31.
  std::string index;
  for (int t = 0; t <= 80; ++t) {
    storefiles::TableEntry e;
    e.table = static_cast<float>(t);
    if (t == 33) {
      // Three records of 25 bytes make the 75 in the byte count. In the data file each byte takes
      // two characters, so a row is 50 long: the 30 shown and the 20 of the name.
      e.record_count = 3;
      e.record_length = 25;
      e.byte_count = 75;
    }
    index += storefiles::format_index_record(e);
  }
  fs.set("data/KVDINDX.005", index);
  const std::string name(20, '0');
  // Each row has three job codes of two digits and then three times of four, paired by position:
  // 103000 with 043001000000 is 4:30 on job 10 and 1:00 on job 30. The number that matches payroll
  // lacks the last digit of the field, so 12-345678X is found as 1234567 and 00000070 as 7.
  fs.set("data/dat033.005", "0112-345678X103000043001000000" + name +      // 4.5 h on 10, 1 h on 30
                                "02  00000070200000021500000000" + name +  // 2.25 h on 20
                                "030000000009100000000000000000" + name);  // no time: left out
  auto payroll = storefiles::select_store_file(fs, 2, kData, "005");
  for (auto [record, number, who, rates] : {std::tuple{1, "001234567", "SMITH", std::array<float, 3>{6.5f, 8.75f, 0}},
                                            std::tuple{2, "000000000", "", std::array<float, 3>{}},
                                            std::tuple{3, "000000007", "LEE", std::array<float, 3>{4.25f, 0, 0}}}) {
    payroll.clear();
    payroll.set_text(1, who);
    payroll.set_text(2, number);
    // Fields 6 to 8 are the rates for the first, second and third job of a row. SMITH earns 4.5 *
    // 6.5 + 1 * 8.75 = 38, LEE 2.25 * 4.25 = 9.5625. Record 2 is a blank one that the lookup must
    // get past to reach LEE.
    for (int j = 0; j < 3; ++j) payroll.set_single(6 + j, rates[static_cast<std::size_t>(j)]);
    payroll.write(record);
  }
  const KeptDay day = read_store_day(fs, kData, "005", "19880105");
  EXPECT_THAT(day.labour_by_employee, ElementsAre(LabourLine{"1234567", "SMITH", 5.5, 4.5 * 6.5 + 8.75},
                                                  LabourLine{"7", "LEE", 2.25, 2.25 * 4.25}));
  EXPECT_THAT(day.labour_by_job, ElementsAre(LabourLine{"10", "", 4.5, 4.5 * 6.5},
                                             LabourLine{"20", "", 2.25, 2.25 * 4.25}, LabourLine{"30", "", 1, 8.75}));
}

TEST_F(StoreDayFiles, ExceptionsAreTakenFromTheConversionsFiles) {
  // The name may itself hold commas and quotes, so a line cannot simply be split at either.
  // Numbers are kept as text with their blanks, as in " 4711 ". The gift has a price of 0 but was
  // sold twice and stays, and a line of another form is kept whole as the name.
  fs.set("data/PLULIST.005",
         "\"PLU not on file :\", 4711 ,\"BIG, \"ONE\"\", 12.5 ,\" Sold:\", 3 \r\n"
         "\"PLU not on file :\", .101 ,\"\", 0 ,\" Sold:\", 0 \r\n"
         "\"PLU not on file :\", 4712 ,\"GIFT\", 0 ,\" Sold:\", 2 \r\nsomething else\r\n");
  // The first line is an ordinary one and is left out. The other three are kept word for word,
  // without their line ends.
  fs.set("data/INVT.005",
         "   PATTY     beg 240\r\n"
         "INVT     7 BUNS       contains invalid posting data... beg=  -12  end=   30\r\n"
         "Cannot process LETTUCE   with zero Inventory number\r\n"
         "Exeeded maximum length of Inventory file...\r\n");
  const KeptDay day = read_store_day(fs, kData, "005", "19880105");
  // An empty slot of the register's tables (nothing sold) is left out.
  EXPECT_THAT(day.unknown_plus,
              ElementsAre(UnknownPlu{" 4711 ", "BIG, \"ONE\"", " 12.5 ", " 3 "},
                          UnknownPlu{" 4712 ", "GIFT", " 0 ", " 2 "}, UnknownPlu{"", "something else", "", ""}));
  EXPECT_THAT(day.inventory_exceptions,
              ElementsAre("INVT     7 BUNS       contains invalid posting data... beg=  -12  end=   30",
                          "Cannot process LETTUCE   with zero Inventory number",
                          "Exeeded maximum length of Inventory file..."));
}

// Every store file of the day is read whole, once, however many readers
// look at it: no record is read from a file alone.
TEST_F(StoreDayFiles, EachFileIsReadWholeOnce) {
  hour(13, 412.5f, 37, 38.25f, 4.5f);
  item(1, "FRIES", 2001, 40, 39.6f);
  booked_calendar(4);
  {
    storefiles::DefinitionFile definitions(fs, "data/KVDDFINA.005");
    definitions.ensure_created();
    storefiles::InstructionFile instructions(fs, "data/KVDDFINB.005");
    instructions.ensure_created();
    instructions.write(1, {1, '+', 1, 'A', "          "});
  }
  pos(1, "NET SALES", 37, 412.5);
  std::string index;
  for (int t = 0; t <= 80; ++t) {
    storefiles::TableEntry e;
    e.table = static_cast<float>(t);
    if (t == 33) e = {33, 1, 0, 0, 0, 25, 25};
    index += storefiles::format_index_record(e);
  }
  fs.set("data/KVDINDX.005", index);
  fs.set("data/dat033.005", "0112-345678X103000043001000000" + std::string(20, '0'));
  auto payroll = storefiles::select_store_file(fs, 2, kData, "005");
  payroll.set_text(1, "SMITH");
  payroll.set_text(2, "001234567");
  payroll.set_single(6, 6.5f);
  payroll.write(1);
  fs.set("data/PLULIST.005", "\"PLU not on file :\", 4711 ,\"BIG\", 12.5 ,\" Sold:\", 3 \r\n");
  fs.set("data/INVT.005", "Cannot process LETTUCE   with zero Inventory number\r\n");

  // The counter is wrapped round the files only now, so that the reads and writes that set them up
  // are not counted.
  testing::CountingFileSystem counting(fs);
  const KeptDay day = read_store_day(counting, kData, "005", "19880105");
  EXPECT_EQ(counting.total_records_read(), 0);
  // Hours, items, calendar, definitions, instructions, POS totals, the
  // employee table, the table index, payroll and the two exception files.
  EXPECT_EQ(counting.whole_reads(), 11);
  // One result from most of the files shows that they were really read and used; a low count of
  // reads alone would also come from skipping a file.
  EXPECT_EQ(day.hours[13].net_sales, 412.5f);
  EXPECT_EQ(day.items.size(), 1u);
  EXPECT_EQ(day.calendar_date, "19880104");
  EXPECT_EQ(day.pos_totals.size(), 1u);
  EXPECT_EQ(day.labour_by_employee.size(), 1u);
  EXPECT_EQ(day.unknown_plus.size(), 1u);
  EXPECT_EQ(day.inventory_exceptions.size(), 1u);
}

// The flags are counted from 1 like the poll list, so entry 16, table 5, has its mark at index 15.
// Table 0 is expected without being polled, has its mark at position 35 and comes last in the
// result. Table 77 is polled but has no bytes in the index, so it is not missing in any case. An
// empty flag string counts as no marks.
TEST_F(StoreDayFiles, TablesNotReceivedAreThoseOfThePollListWithoutTheirMark) {
  poll_list({5, 25, 33, 34, 77});
  register_has({0, 5, 25, 33, 34});  // 77 has no bytes on the register
  struct Case {
    std::string flags;
    bool labour;
    std::vector<int> missing;
  };
  const std::string none(60, '0');
  std::string five_and_zero = none;
  five_and_zero[15] = 'X';
  five_and_zero[34] = 'X';
  std::string all = none;
  for (int p : {16, 17, 18, 19, 35}) all[static_cast<std::size_t>(p - 1)] = 'X';
  for (const Case& c :
       {Case{none, true, {5, 25, 33, 34, 0}}, Case{five_and_zero, true, {25, 33, 34}},
        Case{five_and_zero, false, {25, 33, 34}}, Case{all, true, {}}, Case{"", false, {5, 25, 33, 34, 0}}})
    EXPECT_EQ(tables_not_received(fs, kData, "005", c.flags, c.labour), c.missing) << c.flags << " " << c.labour;
  // Without the labour option the poll list stops at entry 30.
  poll_list({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33});
  EXPECT_EQ(tables_not_received(fs, kData, "005", none, false), (std::vector<int>{5, 0}));
  EXPECT_EQ(tables_not_received(fs, kData, "005", none, true), (std::vector<int>{5, 33, 0}));
}

// The values are ones a careless text format would lose: 2598.7000000000003 needs 17 digits, 1e-9
// vanishes in fixed decimals, and the names hold blanks at the end, percent signs, a tab and bytes
// outside ASCII. The items are not in order of amount, so a reader that sorted them again would
// fail.
TEST(StoreDayFile, KeepsEveryFigureAndNameExactly) {
  KeptDay day;
  day.hours[0] = {10.5f, 2, 0.5f, 3.25f};
  day.hours[13] = {0.1f, 37, 4.53333f, -38.25f};
  day.items = {{3, "CHEESE BURGER ", 1234.002f, 12, 130.8f}, {9, "", 1, -1, -0.01f}, {4, "50% OFF\t\x01\xe9", 2, 1, 1}};
  day.calendar_date = "19880105";
  day.financial_fields = {{1, "NET SALES", 2598.7000000000003}, {60, "undefined", 1e-9}};
  day.unknown_plus = {{" 4711 ", "BIG, \"ONE\"", " 12.5 ", " 3 "}, {"", "odd line", "", ""}};
  day.inventory_exceptions = {"INVT     7 BUNS  contains invalid posting data...  beg=  -12"};
  day.pos_totals = {{3, "GROSS 1", 212, 2611.2000000000003, {1, 11}}, {9, "", -1, -0.5, {}}};
  day.over_short_parts = {{1, "NET SALES", true, 2598.7}, {21, "CASH 4", false, 2290.1}};
  day.context.day = SpanFigures{2598.7, 212, std::nullopt, 40.25, 1};
  day.context.last_week_date = "19871228";
  // This span is present and all zero, while week and period are never set. The two must come back
  // different, as must a missing figure and a figure of 0.
  day.context.last_week = SpanFigures{};
  day.context.year = SpanFigures{1e7, 1e5, 1e6, 1e4, 300};
  day.context.period_number = 3;
  day.context.week_number = -2;
  day.period_days = {{"19880104", 2598.7, std::nullopt}, {"19880105", std::nullopt, std::nullopt}};
  day.labour_by_job = {{"10", "", 6.25, 40.625}};
  day.labour_by_employee = {{"123456789", "MC DONALD %1", 4.1, 0}};
  const std::string text = format_kept_day(day);
  const auto back = parse_kept_day(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, day) << text;
  // A day without anything in it keeps that too.
  EXPECT_EQ(parse_kept_day(format_kept_day(KeptDay{})), KeptDay{});
}

// A kept day is taken whole or not at all. The cases are an empty text, one that lacks its last
// character, one cut in half, another number in the first line, text after the end, hour 24 where
// 23 is the last, a figure that is no number, an incomplete percent escape and an unknown kind of
// line.
TEST(StoreDayFile, AFileCutShortOrOfAnotherKindIsNotADay) {
  const std::string whole = format_kept_day(KeptDay{});
  for (const std::string& text :
       std::vector<std::string>{std::string(), whole.substr(0, whole.size() - 1), whole.substr(0, whole.size() / 2),
                                "kv store day 2\nend\n", whole + "hour 1 1 1 1 1\n",
                                "kv store day 1\nhour 24 1 1 1 1\nend\n", "kv store day 1\nhour 1 x 1 1 1\nend\n",
                                "kv store day 1\nitem 1 1 1 1 bad%4\nend\n", "kv store day 1\nwhat 1\nend\n"})
    EXPECT_FALSE(parse_kept_day(text)) << text;
}

}  // namespace
}  // namespace kv::night
