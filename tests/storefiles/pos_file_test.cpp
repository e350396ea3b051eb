/*
 * Checks 32-byte records of a name, a count and an amount, both as raw bytes and as values read
 * back. The fixture's in-memory file system is shared by the PosFile under test and the test
 * itself. A test can thus write through the object and inspect the bytes, or plant bytes and see
 * what the object makes of them. The last test runs the record codec alone, without a file.
 */
#include "storefiles/pos_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_file_system.h"

namespace kv::storefiles {
namespace {

const std::string kPath = "/data/KVDPOS.005";

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte such as 0x87 held in a signed char would be negative and
  // index before the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class PosFileTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem fs;
  std::string bytes() const { return fs.get(kPath).value_or(""); }
};

TEST_F(PosFileTest, OpeningAMissingFileCreatesItEmpty) {
  PosFile file(fs, kPath);
  EXPECT_TRUE(fs.exists(kPath));
  EXPECT_EQ(file.record_count(), 0);
}

TEST_F(PosFileTest, PlaceholderIsOneRecordNamedFileNotDefined) {
  PosFile file(fs, kPath);
  EXPECT_TRUE(file.ensure_placeholder());
  const std::string bytes = this->bytes();
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes.substr(0, 20), "file not defined    ");
  EXPECT_EQ(hex(bytes.substr(20)), "000000000000000000000000");  // count 0, amount 0
  EXPECT_EQ(file.read(1), (PosTotal{"file not defined    ", 0, 0}));
}

TEST_F(PosFileTest, PlaceholderIsNotWrittenOverExistingTotals) {
  PosFile file(fs, kPath);
  file.write(1, {"NET SALES", 12, 345.67});
  EXPECT_FALSE(file.ensure_placeholder());
  EXPECT_EQ(file.read(1).name, "NET SALES           ");
}

TEST_F(PosFileTest, ATrailingPartRecordIsNoRecord) {
  // 31 bytes is one short of a record, so the count rounds down to 0 and the placeholder goes to
  // record 1.
  fs.set(kPath, std::string(31, 'x'));
  PosFile file(fs, kPath);
  EXPECT_EQ(file.record_count(), 0);
  EXPECT_TRUE(file.ensure_placeholder());
  EXPECT_EQ(file.record_count(), 1);
}

TEST_F(PosFileTest, RecordBytesFollowTheLayout) {
  PosFile file(fs, kPath);
  // Record 2 starts at (2 - 1) * 32 = 32, its count at 52 and its amount at 56. Writing it to an
  // empty file also brings record 1 into being, hence 64 bytes and a count of 2.
  file.write(2, {"TRANSACTIONS", 1, 100});
  const std::string bytes = this->bytes();
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(bytes.substr(32, 20), "TRANSACTIONS        ");
  EXPECT_EQ(hex(bytes.substr(52, 4)), "00000081");
  EXPECT_EQ(hex(bytes.substr(56, 8)), "0000000000004887");
  EXPECT_EQ(file.record_count(), 2);
}

TEST_F(PosFileTest, LongNamesAreCutToTwentyCharacters) {
  PosFile file(fs, kPath);
  file.write(1, {"A NAME THAT IS FAR TOO LONG", -2.5f, -0.01});
  const PosTotal back = file.read(1);
  EXPECT_EQ(back.name, "A NAME THAT IS FAR T");
  EXPECT_EQ(back.count, -2.5f);
  // Exact equality is right even though -0.01 has no finite binary form: the 56-bit mantissa holds
  // all 53 bits of the double.
  EXPECT_EQ(back.amount, -0.01);
}

TEST_F(PosFileTest, WriteFiguresKeepsTheNameBytes) {
  PosFile file(fs, kPath);
  file.write(1, {"[LABOUR]", 3, 99.5});
  std::string raw = bytes();
  raw[15] = '\x01';  // a byte the name writer would never produce
  fs.set(kPath, raw);
  file.write_figures(1, 0, 0);
  const std::string bytes = this->bytes();
  EXPECT_EQ(bytes.substr(0, 20), std::string("[LABOUR]       \x01    ", 20));
  EXPECT_EQ(file.read(1).count, 0);
  EXPECT_EQ(file.read(1).amount, 0);
}

TEST(PosRecordCodec, AmountsKeepDoublePrecision) {
  char record[kPosRecordLength];
  encode_pos_record({"NET SALES", 7, 1234567.89}, record);
  const PosTotal back = decode_pos_record(record);
  EXPECT_EQ(back.amount, 1234567.89);
  EXPECT_EQ(back.count, 7.0f);
}

}  // namespace
}  // namespace kv::storefiles
