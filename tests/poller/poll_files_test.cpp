// The layouts of the table index and the poll list.
#include "poller/poll_files.h"

#include <gtest/gtest.h>

#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

namespace kv::poller {
namespace {

TEST(TableIndex, RecordTextIsSevenRightAlignedFieldsThenLfCr) {
  //              unused tt rrrr g1 g2 v5 unused rl bbbb
  const std::string header =
      "0E"
      "10"
      "0004"
      "02"
      "03"
      "01"
      "00"
      "0A"
      "003C";
  // The header is hexadecimal text without separators, read by position: "10" gives table 16,
  // "0004" gives 4 records and "003C" gives 3 * 16 + 12 = 60 bytes.
  const IndexFields f = fields_from_header(header);
  EXPECT_EQ(f.table, 16);
  EXPECT_EQ(f.record_count, 4);
  EXPECT_EQ(f.byte_count, 60);
  const std::string record = index_record_text(f);
  // The field widths are 3, 5, 4, 4, 4, 5 and 6, which is 31 characters, and the LF and CR make
  // 33.
  EXPECT_EQ(record, " 16    4   2   3   1   10    60\n\r");
  EXPECT_EQ(record.size(), storefiles::kIndexRecordLength);
  EXPECT_EQ(storefiles::parse_index_record(record.data()).byte_count, 60);
}

TEST(TableIndex, TwoByteValuesFrom8000AreNegative) {
  const IndexFields f = fields_from_header("0E01FFFF000000000A8001");
  // Four digits are taken as a signed 16-bit value: FFFF is 65535 - 65536 = -1, and 8001 is 32769
  // - 65536 = -32767.
  EXPECT_EQ(f.record_count, -1);
  EXPECT_EQ(f.byte_count, -32767);
  const std::string record = index_record_text(f);
  EXPECT_EQ(record.size(), storefiles::kIndexRecordLength);
  // The byte count starts at column 25, after the six fields before it, and "-32767" fills its six
  // characters exactly.
  EXPECT_EQ(record.substr(25, 6), "-32767");
  EXPECT_EQ(storefiles::parse_index_record(record.data()).byte_count, -32767);
}

TEST(TableIndex, MissingOrDamagedHeaderDataGivesZeros) {
  EXPECT_EQ(index_record_text(fields_from_header("")), "  0    0   0   0   0    0     0\n\r");
  // Conversion stops at the first character that is no hexadecimal digit and keeps what it has so
  // far, which is 0 if the first one is bad.
  EXPECT_EQ(wire::hex_value("1G"), 1);
  EXPECT_EQ(wire::hex_value("G1"), 0);
  EXPECT_EQ(storefiles::parse_index_record(std::string(33, '\0').data()).byte_count, 0);
}

TEST(PollSetup, EntriesAreTwoByteIntegersTenBytesApart) {
  std::string record(storefiles::kSetupRecordLength, '\0');
  auto put = [&](int entry, int table) {
    const auto bytes = mbf::from_integer(static_cast<std::int16_t>(table));
    // Entries count from 1, so entry 34 lies at offsets 330 and 331. In the parsed result the same
    // entry has index 33.
    record[static_cast<std::size_t>(10 * (entry - 1))] = static_cast<char>(bytes[0]);
    record[static_cast<std::size_t>(10 * (entry - 1) + 1)] = static_cast<char>(bytes[1]);
  };
  put(1, 5);
  put(16, 16);
  put(34, 99);
  const auto entries = storefiles::poll_list_entries(record.data());
  EXPECT_EQ(entries[0], 5);
  EXPECT_EQ(entries[15], 16);
  EXPECT_EQ(entries[33], 99);
  EXPECT_EQ(entries[1], 0);
}

}  // namespace
}  // namespace kv::poller
