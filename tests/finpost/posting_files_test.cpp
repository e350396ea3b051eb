// The financial totals record and the definition and instruction files:
// layouts, creation contents and the lookup table.
#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/mbf.h"
#include "support/memory_file_system.h"

namespace kv::finpost {
namespace {

// Pins the byte layout of the posting files by writing through the record classes and looking at
// the raw bytes in an in-memory file system. The totals record is checked field by field for
// offset, width, precision and overflow. The definition and instruction files are checked for what
// creation writes, that existing content stays as it is, and that records read back with their
// text padded to full width. Expected numbers are given as MBF bytes, low byte first.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte such as 0x87 could otherwise be negative and index before the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(FinRecord, FieldsOneToTenAreDoublesElevenOnSinglesAtTheirOffsets) {
  struct Case {
    int field;
    std::size_t offset, width;
  };
  // Up to field 10 the offset is 8 * (field - 1), from field 11 on it is 80 + 4 * (field - 11):
  // field 84 lies at 80 + 292 = 372. Field 85 ends at byte 380.
  const Case cases[] = {{1, 0, 8}, {10, 72, 8}, {11, 80, 4}, {12, 84, 4}, {84, 372, 4}, {85, 376, 4}};
  for (const auto& c : cases) {
    storefiles::FinRecord record = storefiles::FinRecord::blank();
    record.set_field(c.field, 100);
    const std::string_view bytes(record.data(), storefiles::kFinRecordLength);
    // 100 is 0.78125 * 2^7, so the last byte, the exponent, is 80 + 7 = 87 hex, and 48 holds the
    // top mantissa bits with the sign bit clear. The double only adds four zero bytes in front.
    const std::string expected = c.width == 8 ? "0000000000004887" : "00004887";
    EXPECT_EQ(hex(bytes.substr(c.offset, c.width)), expected) << "field " << c.field;
    EXPECT_EQ(record.field(c.field), 100) << "field " << c.field;
  }
}

TEST(FinRecord, SingleFieldsLosePrecisionDoubleFieldsKeepIt) {
  storefiles::FinRecord record;
  const double value = 1234567.89;
  record.set_field(10, value);
  record.set_field(11, value);
  EXPECT_EQ(record.field(10), value);
  // Singles near this value are 0.125 apart, so 1234567.89 comes back as 1234567.875.
  EXPECT_EQ(record.field(11), static_cast<double>(static_cast<float>(value)));
  EXPECT_NE(record.field(11), value);
}

TEST(FinRecord, ValueBeyondTheRealRangeIsOverflow) {
  // One field of each width: an MBF double has the same 8-bit exponent as a single, so 1e39 is too
  // large for both, though a C++ double holds it.
  for (int field : {1, 11}) {
    storefiles::FinRecord record;
    try {
      record.set_field(field, 1e39);
      FAIL() << "no overflow in field " << field;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kOverflow);
    }
  }
}

TEST(FinRecord, BlankDayRecordBytes) {
  const storefiles::FinRecord blank = storefiles::FinRecord::blank();
  const std::string_view bytes(blank.data(), storefiles::kFinRecordLength);
  // The number fields end at byte 380; the text and calendar fields that follow have their own
  // blank values, so the record is not simply all zeros.
  EXPECT_EQ(bytes.substr(0, 380), std::string(380, '\0'));  // MBF zero is zero bytes
  EXPECT_EQ(bytes.substr(380, 23), std::string(23, ' '));   // fields 86-90
  EXPECT_EQ(bytes.substr(403, 8), "00000000");
  EXPECT_EQ(hex(bytes.substr(411, 4)), "00000000");      // fields 92, 93
  EXPECT_EQ(bytes.substr(415, 7), std::string(7, ' '));  // fields 94-98
  EXPECT_EQ(bytes[422], '\0');
}

TEST(FinRecord, CalendarFieldsAtTheirBytes) {
  storefiles::FinRecord record = storefiles::FinRecord::blank();
  record.set_field90(" W");
  record.set_date_text("19880104");
  record.set_period(12);
  record.set_week(-2);
  record.set_day_name("MON");
  record.set_reached('C');
  record.set_status('F');
  record.set_period_mark('P');
  const std::string_view bytes(record.data(), storefiles::kFinRecordLength);
  // The two characters given are padded to the ten bytes of the field, and the orientation is the
  // W in its second byte.
  EXPECT_EQ(bytes.substr(393, 10), " W        ");
  EXPECT_EQ(record.orientation(), 'W');
  EXPECT_EQ(bytes.substr(403, 8), "19880104");
  // Period and week are 16-bit integers, low byte first: 12 is 0C00 and -2 is FEFF in two's
  // complement.
  EXPECT_EQ(hex(bytes.substr(411, 4)), "0C00FEFF");
  EXPECT_EQ(bytes.substr(415, 3), "MON");
  EXPECT_EQ(bytes[418], 'C');
  EXPECT_EQ(bytes[419], 'F');
  // Nothing set this byte, so it must keep its blank between the status and the period mark.
  EXPECT_EQ(bytes[420], ' ');
  EXPECT_EQ(bytes[421], 'P');
  EXPECT_EQ(record.period(), 12);
  EXPECT_EQ(record.week(), -2);
}

TEST(FinFile, WholeRecordsRoundTripByRecordNumber) {
  testing::MemoryFileSystem fs;
  storefiles::FinFile file(fs, "/d/KVDFIN.005");
  storefiles::FinRecord record = storefiles::FinRecord::blank();
  record.set_field(3, 42.5);
  // Writing record 2 of a new file also makes room for record 1, hence a count of 2 and 2 * 430 =
  // 860 bytes.
  file.write(2, record);
  EXPECT_EQ(file.record_count(), 2);
  EXPECT_EQ(file.read(2).bytes(), record.bytes());
  EXPECT_EQ(fs.get("/d/KVDFIN.005")->size(), 860u);
}

class DefinitionFileTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem fs;
  const std::string path = "/d/KVDDFINA.005";
};

TEST_F(DefinitionFileTest, CreationWritesEightyFiveStandardRecords) {
  storefiles::DefinitionFile file(fs, path);
  EXPECT_TRUE(file.ensure_created());
  const std::string bytes = *fs.get(path);
  // The 42 bytes are 20 of name, 1 flag, 1 sign, 10 reference digits, 4 of percentage and 6 spare.
  ASSERT_EQ(bytes.size(), 85u * 42u);
  // Record 1, byte by byte: name, flag "N", sign space, reference digits,
  // percentage 100, spare spaces.
  EXPECT_EQ(bytes.substr(0, 42),
            std::string("NET SALES           N 0000000000") + std::string("\0\0\x48\x87", 4) + "      ");
  struct Named {
    int field;
    const char* name;
  };
  // Field 33 and fields 38 to 83 have no row here; the loop over all 85 records compares only
  // their option bytes.
  const Named names[] = {
      {2, "DEPOSIT"},
      {3, "undefined"},
      {4, "undefined"},
      {5, "TRANSACTION COUNT"},
      {6, "AVERAGE SALE"},
      {7, "TOTAL PAID INS"},
      {8, "CHANGE FUND"},
      {9, "OVER RING DOLLARS"},
      {10, "OVER RING COUNT"},
      {11, "SALES TAX"},
      {12, "FOOD COST"},
      {13, "WASTE DOLLARS"},
      {14, "WASTE COUNT"},
      {15, "DISCOUNT (CREW)"},
      {16, "DISCOUNT MANAGER"},
      {17, "DISCOUNT (A) DOLLARS"},
      {18, "DISCOUNT (A) COUNT"},
      {19, "DISCOUNT (B) DOLLARS"},
      {20, "DISCOUNT (C) COUNT"},
      {21, "PAID OUT (#1)"},
      {22, "PAID OUT (#2)"},
      {23, "PAID OUT (#3)"},
      {24, "PAID OUT (#4)"},
      {25, "undefined"},
      {26, "LABOR HOURS"},
      {27, "LABOR DOLLARS"},
      {28, "DRIVE THROUGH $"},
      {29, "PROJECTED VOLUME"},
      {30, "undefined"},
      {31, "LABOR VARIANCE"},
      {32, "undefined"},
      {34, "undefined"},
      {35, "PROMO DOLLAR"},
      {36, "PROMO COUNT"},
      {37, "undefined"},
      {84, "undefined"},
      {85, "CASH OVER/SHORT"},
  };
  for (const auto& n : names) {
    std::string expected = n.name;
    expected.resize(20, ' ');
    EXPECT_EQ(bytes.substr((n.field - 1) * 42, 20), expected) << "field " << n.field;
  }
  // The 22 bytes after the name must equal those of record 1, which were checked byte by byte
  // above.
  for (int f = 1; f <= 85; ++f) {
    EXPECT_EQ(bytes.substr((f - 1) * 42 + 20, 22), bytes.substr(20, 22)) << "options of field " << f;
  }
}

TEST_F(DefinitionFileTest, ExistingRecordsAreLeftAlone) {
  // A single record is enough to count as existing: the file is neither overwritten nor filled up
  // to 85 records.
  fs.set(path, std::string(42, 'x'));
  storefiles::DefinitionFile file(fs, path);
  EXPECT_FALSE(file.ensure_created());
  EXPECT_EQ(*fs.get(path), std::string(42, 'x'));
}

TEST_F(DefinitionFileTest, PercentageRewriteKeepsEveryOtherByte) {
  // A filler that is neither a space nor a zero byte shows up any byte the rewrite touches outside
  // 32 to 35.
  std::string record(42, '\x01');
  fs.set(path, record);
  storefiles::DefinitionFile file(fs, path);
  file.write_percentage(1, 100);
  // The length 4 is needed because the text starts with zero bytes, where a plain C string would
  // end.
  record.replace(32, 4, std::string("\0\0\x48\x87", 4));
  EXPECT_EQ(*fs.get(path), record);
}

TEST_F(DefinitionFileTest, RecordsRoundTrip) {
  storefiles::DefinitionFile file(fs, path);
  const storefiles::FieldDefinition d{"LABOR DOLLARS", 'Y', 'D', "1234567890", 50, "spare!"};
  file.write(27, d);
  storefiles::FieldDefinition padded = d;
  // Only the name is shorter than its field, so it alone comes back changed, padded to 20
  // characters.
  padded.name = "LABOR DOLLARS       ";
  EXPECT_EQ(file.read(27), padded);
  EXPECT_EQ(file.record_count(), 27);
}

class InstructionFileTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem fs;
  const std::string path = "/d/KVDDFINB.005";
};

TEST_F(InstructionFileTest, CreationWritesEightyFiveInertInstructions) {
  storefiles::InstructionFile file(fs, path);
  EXPECT_TRUE(file.ensure_created());
  const std::string bytes = *fs.get(path);
  ASSERT_EQ(bytes.size(), 85u * 16u);
  // Two zero bytes, the sign, two more zero bytes and the selector make 6, and ten spaces fill the
  // record to 16.
  const std::string record = std::string("\0\0+\0\0A", 6) + std::string(10, ' ');
  for (int j = 0; j < 85; ++j) EXPECT_EQ(bytes.substr(j * 16, 16), record) << "record " << j + 1;
  // The second call finds the records just written and reports that it created nothing.
  EXPECT_FALSE(file.ensure_created());
}

TEST_F(InstructionFileTest, RecordLayoutAndLookupTable) {
  storefiles::InstructionFile file(fs, path);
  file.write(1, {27, '-', 300, 'C', "ref"});
  file.write(2, {1, '+', 5, 'A', ""});
  file.write(3, {-4, '+', 1, 'A', ""});
  // 27 is stored as 1B00 and 300, which is 012C hex, as 2C01; "ref" is padded with seven spaces.
  EXPECT_EQ(hex(fs.get(path)->substr(0, 16)),
            "1B002D2C0143726566202020202020"
            "20");
  EXPECT_EQ(file.read(1), (storefiles::Instruction{27, '-', 300, 'C', "ref       "}));
  // Entry 0 stands for no record, so entry n holds the first number of record n; the negative one
  // is passed on unchanged.
  EXPECT_EQ(file.lookup_table(), (std::vector<std::int16_t>{0, 27, 1, -4}));
}

TEST_F(InstructionFileTest, LookupTableOfAnEmptyFileHasOnlyTheUnusedEntry) {
  storefiles::InstructionFile file(fs, path);
  EXPECT_EQ(file.lookup_table(), (std::vector<std::int16_t>{0}));
}

}  // namespace
}  // namespace kv::finpost
