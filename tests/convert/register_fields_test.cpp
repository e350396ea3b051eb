/*
 * Checks how the characters of a register table become values, from single fields up to files.
 * Digit strings are read as decimal or hex numbers and digit pairs as letters; a record applies
 * these readings to fields given by first and last position, counted from 1; a table file cuts its
 * content into such records. Input that is short, malformed or past the end gives zeros, blanks or
 * empty text, not an error. The last test covers the index file, which holds the record count,
 * group sizes and record length of a table.
 */
#include "convert/register_fields.h"

#include <gtest/gtest.h>

#include "convert/table_file.h"
#include "storefiles/table_index.h"
#include "support/fake_env.h"

namespace kv::convert {
namespace {

// One text with both readings expected of it: 12G4 stops at the G either way, giving 12 or 0x12.
struct NumberCase {
  const char* text;
  double decimal;
  double hex;
};

// The sign of a hex value depends on its size, not on its digit count. 8000 to FFFF have 65536
// subtracted, so D123 is 53539 - 65536 = -11997 and 00FFFF is -1, while 010000 stays 65536.
TEST(RegisterFields, DecimalDigitsStopAtTheFirstNonDigitAndHexIsSigned16Bit) {
  const NumberCase cases[] = {
      {"000012345", 12345, 0x12345},  // six hex digits above FFFF keep their value
      {"0001234B", 1234, 0x1234B},
      {"0012D", 12, 0x12D},
      {"D123", 0, 0xD123 - 0x10000},
      {"", 0, 0},
      {"7FFF", 7, 32767},
      {"8000", 8000, -32768},
      {"FFFF", 0, -1},
      {"007B", 7, 123},
      {"12G4", 12, 0x12},
      {"00FFFF", 0, -1},
      {"010000", 10000, 65536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decimal_value(c.text), c.decimal);
    EXPECT_EQ(hex_value(c.text), c.hex);
  }
}

TEST(RegisterFields, NameDecoder) {
  // The literal for 1F41 is split because a hex escape takes every hex digit that follows, so the
  // A would become part of it.
  const std::pair<const char*, const char*> cases[] = {
      {"414243", "ABC"},
      {"4142004344", "AB"},  // the pair 00 ends the name
      {"41G042", "A B"},     // G0 works out to 256: a space
      {"4120", "A "},
      {"", ""},
      {"0041", ""},
      {"1F41",
       "\x1F"
       "A"},  // a control character is decoded as it stands
      {"4E45542053414C4553", "NET SALES"},
      {"e9", " "},  // lower case is no hex digit to the decoder: 16 * 46 + 9 is above 255
  };
  for (const auto& [hex, name] : cases) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(decode_name(hex), name);
  }
}

TEST(RegisterFields, ARecordReadsZeroDigitsBeyondItsData) {
  const TableRecord record("12AB");
  EXPECT_EQ(record.chars(3, 6), "AB00");
  EXPECT_EQ(record.at(9), '0');
  EXPECT_EQ(record.digits(1, 2), 12);
  // AB00 is 43776, above 7FFF, so it reads as -21760.
  EXPECT_EQ(record.hex(3, 6), static_cast<double>(0xAB00 - 0x10000));
  // An empty record reads as zero digits, and the first pair 00 ends the name at once.
  EXPECT_EQ(TableRecord().name(1, 20), "");
  EXPECT_EQ(TableRecord().digits(1, 12), 0);
  // Fields before, across and wholly past the data.
  const struct {
    int first, last;
    const char* chars;
  } cases[] = {{-1, 2, "0012"}, {0, 4, "012AB"}, {5, 7, "000"}, {2, 3, "2A"}, {4, 3, ""}, {-2, -1, "00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(record.chars(c.first, c.last), c.chars);
    EXPECT_EQ(record.digits(c.first, c.last), decimal_value(c.chars));
  }
}

TEST(TableFile, RecordsOfFixedLengthAndPastTheEnd) {
  kv::testing::FakeEnv fake;
  fake.write_file("DAT005.005", "0102030405");  // two and a half records of 4 characters
  // The path is in lower case while the file was written in upper case; both mean the same file.
  const TableFile file(fake.files(), fake.path("dat005.005"), 4);
  EXPECT_DOUBLE_EQ(file.records_in_file(), 2.5);
  EXPECT_EQ(file.whole_records(), 2);
  EXPECT_EQ(file.record(2).chars(1, 4), "0304");
  EXPECT_EQ(file.record(3).chars(1, 4), "0500");  // the partial record, then zero digits
  EXPECT_EQ(file.record(4).chars(1, 4), "0000");

  const TableFile missing(fake.files(), fake.path("dat099.005"), 4);
  EXPECT_EQ(missing.length(), 0u);
  EXPECT_TRUE(fake.has_file("DAT099.005"));  // opening creates it empty

  // A record length of 0 gives no whole records instead of a division by zero, and its records
  // still read as zeros.
  const TableFile no_length(fake.files(), fake.path("dat005.005"), 0);
  EXPECT_EQ(no_length.whole_records(), 0);
  EXPECT_EQ(no_length.record(1).digits(1, 4), 0);
}

TEST(TableIndex, ReadsTheSevenFieldsOfRecordTPlusOne) {
  kv::testing::FakeEnv fake;
  storefiles::TableEntry entry{25, 25, 3, 2, 0, 23, 1170};
  // Table 0 has the first record, so 25 blank records put the entry of table 25 in the 26th.
  std::string content(25 * storefiles::kIndexRecordLength, ' ');
  content += storefiles::format_index_record(entry);
  ASSERT_EQ(storefiles::format_index_record(entry), " 25   25   3   2   0   23  1170\n\r");
  fake.write_file("KVDINDX.005", content);
  storefiles::TableIndex index(fake.files(), fake.path("kvdindx.005"));
  const storefiles::TableEntry read = index.lookup(25);
  EXPECT_EQ(read.record_count, 25);
  EXPECT_EQ(read.group1, 3);
  EXPECT_EQ(read.group2, 2);
  EXPECT_EQ(read.record_length, 23);
  EXPECT_EQ(read.byte_count, 1170);
  const storefiles::TableEntry past = index.lookup(80);  // beyond the file: zeros
  EXPECT_EQ(past.record_count, 0);
  EXPECT_EQ(past.record_length, 0);
}

}  // namespace
}  // namespace kv::convert
