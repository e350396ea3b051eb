// Register counters and totals (table 5) posted into the POS totals file.
#include <gtest/gtest.h>

#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

// Builds tables of hexadecimal text records, runs the conversion and compares the names, counts
// and amounts it leaves in KVDPOS.005. Record 1 feeds three fixed counters, and each later record
// feeds one total whose name ends in its record number. register_day() writes the sample table,
// run() posts it and pos() decodes the result. Expected amounts carry kNudge, a single widened to
// double; the double literal 0.00001 has other bits and would fail the exact checks of zero
// amounts.
constexpr double kNudge = static_cast<double>(0.00001f);

// Length 21 gives 42 characters, two per unit of length, so the 12-digit grand total at 31 ends on
// the last one.
Rec counters(const std::string& reset, const std::string& transactions, const std::string& grand_total) {
  return Rec(21).at(9, reset).at(13, transactions).at(31, grand_total);
}
// The letter after the amount is its sign: C keeps it positive and D negates it, so 000012345 with
// D is -123.45. The descriptor's 20 positions hold 10 characters.
Rec total(const std::string& count, const std::string& amount, char sign, const std::string& descriptor) {
  return Rec(21).at(7, count).at(12, "C").at(13, amount).at(22, std::string(1, sign)).name(23, descriptor, 20);
}

class CounterPhaseTest : public ConvertFixture {
 protected:
  void register_day() {
    std::vector<std::string> records = {counters("0041", "001234", "000012345678"),
                                        total("00057", "000123456", 'C', "GROSS"),
                                        total("00003", "000012345", 'D', "NET SALES")};
    // Eight empty records push the ten-character descriptor to record 12; three counters plus
    // records 2 to 12 make the 14 totals.
    for (int r = 4; r <= 11; ++r) records.push_back(total("00000", "000000000", 'C', ""));
    records.push_back(total("00002", "000000100", 'C', "TENCHARSXY"));
    table(5, 21, records);
  }
};

struct Expected {
  const char* name;
  float count;
  double amount;
};

TEST_F(CounterPhaseTest, PostsTheCountersAndEveryTotalRecord) {
  register_day();
  ASSERT_EQ(run(), 0);
  const auto totals = pos();
  ASSERT_EQ(totals.size(), 14u);
  const Expected expected[] = {
      {"Reset Counter 1     ", 41, kNudge},
      {"Transaction Counter ", 1234, kNudge},  // 21 characters: cut to 20
      {"Non Resetable Total ", 0, 123456.78 + kNudge},
      {"GROSS 2             ", 57, 1234.56 + kNudge},
      {"NET SALES 3         ", 3, -123.45 + kNudge},
      {" 4                  ", 0, kNudge},  // an empty descriptor: a space, then the record number
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(totals[i].name, expected[i].name);
    EXPECT_EQ(totals[i].count, expected[i].count);
    EXPECT_EQ(totals[i].amount, expected[i].amount);
  }
  EXPECT_EQ(totals[13].name, "TENCHARSXY 12       ");  // a full descriptor, a space and 12
  EXPECT_NE(transcript().find("Reset Counter 1                  amt=       0.00  cnt=      41 \n"), std::string::npos);
  EXPECT_NE(transcript().find("NET SALES 3                      amt=    -123.45  cnt=       3 \n"), std::string::npos);
}

TEST_F(CounterPhaseTest, ASecondConversionAddsTheResetCounterOnceMoreAndReplacesTheRest) {
  register_day();
  ASSERT_EQ(run(), 0);
  const std::string first = fake.read_file("KVDPOS.005");
  ASSERT_EQ(run(), 0);
  const auto totals = pos();
  ASSERT_EQ(totals.size(), 14u);
  // Only this record accumulates: 41 + 41, with the nudge added twice as well.
  EXPECT_EQ(totals[0].count, 82);
  EXPECT_EQ(totals[0].amount, kNudge + kNudge);
  // Every other record holds the register's figure again, byte for byte.
  const std::string second = fake.read_file("KVDPOS.005");
  EXPECT_EQ(second.substr(32), first.substr(32));
}

TEST_F(CounterPhaseTest, AfterTheCloseZeroedTheTotalsTheFirstConversionStoresTheRegistersValues) {
  register_day();
  ASSERT_EQ(run(), 0);
  // The closing job zeroes counts and amounts and keeps the names.
  std::string bytes = fake.read_file("KVDPOS.005");
  // A 32-byte record is a 20-byte name followed by 12 bytes of count and amount.
  for (std::size_t at = 0; at < bytes.size(); at += 32) bytes.replace(at + 20, 12, std::string(12, '\0'));
  fake.write_file("KVDPOS.005", bytes);
  ASSERT_EQ(run(), 0);
  const auto totals = pos();
  EXPECT_EQ(totals[0].count, 41);  // added to 0
  EXPECT_EQ(totals[1].count, 1234);
  EXPECT_EQ(totals[4].amount, -123.45 + kNudge);
}

TEST_F(CounterPhaseTest, AnEmptyTableStillPostsTheThreeCountersWithZeros) {
  table(5, 21, {});
  ASSERT_EQ(run(), 0);
  const auto totals = pos();
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[2].name, "Non Resetable Total ");
  EXPECT_EQ(totals[2].count, 0);
  EXPECT_EQ(totals[2].amount, kNudge);
}

TEST_F(CounterPhaseTest, ARecordLengthShorterThanTheFieldsReadsTheMissingFieldsAsZero) {
  // Register record length 8: 16 characters, the amount and descriptor lie beyond.
  table(5, 8, {Rec(8).at(9, "0041"), Rec(8).at(7, "00005")});
  ASSERT_EQ(run(), 0);
  const auto totals = pos();
  // Three counters plus record 2. Its count at 7 to 11 fits in 16 characters; its descriptor at 23
  // does not, which leaves a space and the record number as the name.
  ASSERT_EQ(totals.size(), 4u);
  EXPECT_EQ(totals[0].count, 41);
  EXPECT_EQ(totals[3].name, " 2                  ");
  EXPECT_EQ(totals[3].count, 5);
  EXPECT_EQ(totals[3].amount, kNudge);
}

}  // namespace
}  // namespace kv::convert::test
