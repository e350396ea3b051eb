// The table index records: which texts are records the poller writes, and
// values that no single holds.
#include "storefiles/table_index.h"

#include <gtest/gtest.h>

namespace kv::storefiles {
namespace {

struct RecordCase {
  const char* text;  // 31 characters of fields; LF CR follow
  bool well_formed;
};

TEST(TableIndexRecord, WellFormedOnlyAsThePollerWritesIt) {
  const RecordCase cases[] = {
      {" 16    8   0   0   0    8    84", true},  {"  5    0   0   0   0    0     0", true},
      {" -1-3276   0   0   0    8-32768", true},   // negative values fill their fields
      {" 16    8   0   0   0    8 32768", false},  // beyond the 16 bits of a header
      {" 16    8   0   0   0    8  9e99", false}, {" 16    8   0   0   0    8  84.5", false},
      {" 16    8   0   0   0    8   84 ", false},  // not right-aligned
      {" 16    8   0       0    8    84", false},  // empty field
      {" 16    8   0   0   0    8     -", false}, {" 16    8   0 0x1   0    8    84", false},
  };
  for (const RecordCase& c : cases) {
    const std::string record = std::string(c.text) + "\n\r";
    ASSERT_EQ(record.size(), kIndexRecordLength);
    EXPECT_EQ(well_formed_index_record(record.data()), c.well_formed) << c.text;
  }
  EXPECT_FALSE(well_formed_index_record(" 16    8   0   0   0    8    84\r\n"));
}

TEST(TableIndexRecord, CompleteIndexNeedsAll81Records) {
  std::string index;
  for (int t = 0; t < kIndexRecords; ++t) index += format_index_record({static_cast<float>(t), 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(index_complete(index));
  EXPECT_TRUE(index_complete(index + "trailing bytes"));
  EXPECT_FALSE(index_complete(index.substr(0, index.size() - 1)));
  std::string spoilt = index;
  spoilt[40 * kIndexRecordLength + 2] = '?';
  EXPECT_FALSE(index_complete(spoilt));
}

TEST(TableIndexRecord, ValueBeyondWhatAHeaderHoldsIsHeldToIt) {
  const std::string record = std::string("  1") + " 9e99" + "   0" + "   0" + "   0" + "    8" + " -9e99" + "\n\r";
  ASSERT_EQ(record.size(), kIndexRecordLength);
  const TableEntry e = parse_index_record(record.data());
  EXPECT_EQ(e.record_count, 32767);
  EXPECT_EQ(e.byte_count, -32768);
  EXPECT_FALSE(well_formed_index_record(record.data()));
}

}  // namespace
}  // namespace kv::storefiles
