// Hourly sales and labour (table 25): the hourly activity file, the
// day-of-week averages and the three labour totals.
#include <gtest/gtest.h>

#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

// Feeds hour records through a whole conversion and checks three results: the 24 slots of
// KVDHOUR.005, the weekday averages in KVDAYSTK.005 and the labour totals at the head of the POS
// totals file. Record 1 of the table is skipped, and the later ones are summed into the slot of
// their hour. The slots then supply both the totals and the weekday averages. Stored singles are
// compared as bytes, so expected values are built with the same single precision. Most tables
// carry filler records, because a table under 130 characters skips the phase.
constexpr double kNudge = static_cast<double>(0.00001f);

// An hour record of a table with register record length `length`.
Rec hour(int length, const std::string& h, const std::string& net, const std::string& trans1 = "0000",
         const std::string& hours = "0000", const std::string& minutes = "00", const std::string& cost = "000000",
         const std::string& trans3 = "0000", const std::string& trans4 = "0000", const std::string& trans2 = "") {
  // The letter closing the net amount is its sign: B is positive and C negative, unlike the
  // counter table, where C is positive.
  Rec r(length);
  r.at(1, h).at(5, trans1).at(9, net).at(21, hours).at(25, minutes).at(27, cost).at(33, trans3).at(37, trans4);
  // The six-digit count ends at character 46 and so needs length 23; a record of length 20 has 40
  // characters and must leave it out.
  if (!trans2.empty()) r.at(41, trans2);
  return r;
}

// Six 4-byte fields make the 24-byte slot; the third and the last stay zero.
std::string hourly_record(float net, float trans, float cost, float hours) {
  return single_bytes(net) + single_bytes(trans) + std::string(4, '\0') + single_bytes(cost) + single_bytes(hours) +
         std::string(4, '\0');
}

class HourlyPhaseTest : public ConvertFixture {
 protected:
  // The digit sits at offset 300 of the fifth 340-byte record, with blanks everywhere else.
  void selector(char digit) {
    std::string setup(5 * 340, ' ');
    setup[4 * 340 + 300] = digit;
    fake.write_file("KVD055.005", setup);
  }
};

TEST_F(HourlyPhaseTest, SumsHoursIntoSlotsAndPostsTheLabourTotals) {
  table(25, 23,
        {hour(23, "99", "9999999B"),  // record 1 is not an hour record
         hour(23, "11", "0025000B", "0020", "0007", "30", "004500"),
         hour(23, "11", "0001234C", "0001", "0000", "15", "000250"),  // C: negative
         hour(23, "00", "0001000B", "0002"),                          // hour 0 goes to slot 24
         hour(23, "25", "0000500B", "0003")});                        // and so does hour 25
  ASSERT_EQ(run(), 0);

  // Added as singles in record order, since the stored bytes must match to the last bit.
  const float net11 = 250.0f + -12.34f;
  EXPECT_EQ(hex_bytes(record("KVDHOUR.005", 11, 24)), hex_bytes(hourly_record(net11, 21, 45.0f + 2.5f, 7.5f + 0.25f)));
  EXPECT_EQ(hex_bytes(record("KVDHOUR.005", 24, 24)), hex_bytes(hourly_record(15, 5, 0, 0)));
  EXPECT_EQ(record("KVDHOUR.005", 1, 24), std::string(24, '\0'));
  EXPECT_EQ(fake.read_file("KVDHOUR.005").size(), 24u * 24u);

  const auto totals = pos();
  ASSERT_GE(totals.size(), 6u);
  EXPECT_EQ(totals[0].name, "Total Labor Hours 1 ");
  EXPECT_EQ(totals[0].count, 0);
  // 7 hours 30 minutes is 7.5 and 15 minutes is 0.25. The transaction total further down is 21
  // from slot 11 plus 5 from slot 24.
  EXPECT_EQ(totals[0].amount, static_cast<double>(7.75f) + kNudge);
  EXPECT_EQ(totals[1].name, "Total Labor $ 1     ");
  EXPECT_EQ(totals[1].amount, static_cast<double>(47.5f) + kNudge);
  EXPECT_EQ(totals[2].name, "Total Trans From Hou");
  EXPECT_EQ(totals[2].amount, 26 + kNudge);
  EXPECT_EQ(totals[3].name, "Reset Counter 1     ");  // the counter phase comes after

  // Each record prints its own line with its own figures: 20 transactions here, not the slot's sum
  // of 21.
  EXPECT_NE(transcript().find("Hour11  Trans   20 Net   250.00 Lab Hrs  7.50 Lab Cost   45.00 11\n\n"),
            std::string::npos);
  EXPECT_NE(transcript().find("Hour24  Trans    3 Net     5.00 Lab Hrs  0.00 Lab Cost    0.00  0\n"),
            std::string::npos);
}

struct SelectorCase {
  char selector;
  int length;
  float transactions;
};

TEST_F(HourlyPhaseTest, TheSelectorChoosesTheTransactionCount) {
  // Digits 1 to 4 pick one of the four counts, and another digit or a blank falls back to the
  // first. Choice 2 yields 22 at length 23 but 0 at length 24.
  const SelectorCase cases[] = {
      {'1', 23, 11}, {'2', 23, 22}, {'2', 24, 0}, {'3', 23, 33}, {'4', 23, 44}, {'9', 23, 11}, {' ', 24, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.selector) + " L=" + std::to_string(c.length));
    selector(c.selector);
    table(25, c.length,
          {hour(c.length, "00", "0000000B"),
           hour(c.length, "12", "0000100B", "0011", "0000", "00", "000000", "0033", "0044", "000022"),
           hour(c.length, "00", "0000000B")});
    ASSERT_EQ(run(), 0);
    // The file is not removed between cases, so 22 after 11, rather than 33, shows that each run
    // starts its slots afresh.
    EXPECT_EQ(hex_bytes(record("KVDHOUR.005", 12, 24).substr(4, 4)), hex_bytes(single_bytes(c.transactions)));
  }
}

TEST_F(HourlyPhaseTest, ARecordLengthBelow23IsTakenAs20) {
  // The records really are 40 characters long. Stepping by the stated 21 would start record 3 at
  // character offset 84 instead of 80 and garble hour 9.
  for (int length : {1, 21, 22}) {
    SCOPED_TRACE(length);
    table(25, length,
          {hour(20, "00", "0000000B"), hour(20, "08", "0000100B", "0005"), hour(20, "09", "0000200B", "0006"),
           hour(20, "10", "0000300B", "0007")});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(hex_bytes(record("KVDHOUR.005", 9, 24).substr(0, 8)), hex_bytes(single_bytes(2) + single_bytes(6)));
  }
}

TEST_F(HourlyPhaseTest, ATableShorterThan130BytesSkipsThePhase) {
  table(25, 20, {hour(20, "00", "0000000B"), hour(20, "08", "0000100B"), hour(20, "09", "0000200B")});  // 120
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(fake.has_file("KVDHOUR.005"));
  EXPECT_FALSE(fake.has_file("KVDAYSTK.005"));
  // The labour totals are not posted either, so the reset counter comes first.
  EXPECT_EQ(pos()[0].name, "Reset Counter 1     ");
}

TEST_F(HourlyPhaseTest, RecordsBeyondTheFileAddAZeroLineForSlot24) {
  table(25, 23, {hour(23, "00", "0000000B"), hour(23, "08", "0000100B", "0005"), hour(23, "09", "0000100B")});
  // Same bytes, new count: records 4 to 6 lie past the end, read as hour 0 and therefore land in
  // slot 24 with zeros.
  table_raw(25, fake.read_file("DAT025.005"), 6, 23);  // the index says 6 records
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(record("KVDHOUR.005", 24, 24), std::string(24, '\0'));
  EXPECT_NE(transcript().find(" 6 :\n"), std::string::npos);
}

// The day-of-week record of a slot: average net (4 bytes) and transactions (2).
std::string day_slot(float net, std::int16_t transactions) {
  const auto t = mbf::from_integer(transactions);
  return single_bytes(net) + std::string(t.begin(), t.end());
}

TEST_F(HourlyPhaseTest, TheWeekdayRecordMovesHalfwayAndAnEmptySlotTakesTheNewValue) {
  // 7 May 1988 is a Saturday: record 2.
  std::string days(3 * 256, '\0');
  // Slot n starts at 6 * (n - 1), so 24 slots fill the first 144 of the record's 256 bytes.
  days.replace(256 + 6 * 10, 6, day_slot(100, 10));    // slot 11
  days.replace(256 + 6 * 12, 6, day_slot(80, 32767));  // slot 13: the average overflows
  days.replace(256 + 200, 4, "keep");                  // bytes past the slots stay
  fake.write_file("KVDAYSTK.005", days);
  selector('2');  // the six-digit count, so that an average can overflow
  auto h = [](const std::string& at, const std::string& net, const std::string& trans2) {
    return hour(23, at, net, "0000", "0000", "00", "000000", "0000", "0000", trans2);
  };
  // 40000 needs the six-digit field: with the four-digit maximum the average would be (32767 +
  // 9999) / 2 = 21383, which still fits two bytes.
  table(25, 23,
        {h("00", "0000000B", "000000"), h("11", "0005000B", "000020"), h("12", "0005000B", "000007"),
         h("13", "0002000B", "040000")});
  ASSERT_EQ(run(), 0);
  const std::string saturday = record("KVDAYSTK.005", 2, 256);
  // Halfway from the old value to the new: (100 + 50) / 2 = 75 and (10 + 20) / 2 = 15.
  EXPECT_EQ(hex_bytes(saturday.substr(6 * 10, 6)), hex_bytes(day_slot(75, 15)));
  EXPECT_EQ(hex_bytes(saturday.substr(6 * 11, 6)), hex_bytes(day_slot(50, 7)));  // (7 + 7) / 2
  // (32767 + 40000) / 2 exceeds a two-byte integer, so the count stays at 32767 while the net
  // still averages to 50.
  EXPECT_EQ(hex_bytes(saturday.substr(6 * 12, 6)), hex_bytes(day_slot(50, 32767)));
  EXPECT_EQ(saturday.substr(200, 4), "keep");
  EXPECT_EQ(record("KVDAYSTK.005", 1, 256), std::string(256, '\0'));
}

TEST_F(HourlyPhaseTest, AWeekdayRecordNotYetInTheFileStartsFromZero) {
  table(25, 23, {hour(23, "00", "0000000B"), hour(23, "11", "0005000B", "0021"), hour(23, "12", "0000000B")});
  ASSERT_EQ(run(), 0);
  const std::string bytes = fake.read_file("KVDAYSTK.005");
  // Writing record 2 into a new file also brings record 1 into being.
  ASSERT_EQ(bytes.size(), 2u * 256u);
  // 21 transactions: first rounded (21), then (21 + 21) / 2.
  EXPECT_EQ(hex_bytes(bytes.substr(256 + 60, 6)), hex_bytes(day_slot(50, 21)));
}

}  // namespace
}  // namespace kv::convert::test
