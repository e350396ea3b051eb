// The names the poller writes a store's register tables under and the
// conversion reads them by.
#include "storefiles/register_table_file.h"

#include <gtest/gtest.h>

namespace kv::storefiles {
namespace {

TEST(RegisterTableFile, IsNamedByTheTablesThreeDigitsTheJobCodeTableByItsOwn) {
  EXPECT_EQ(register_table_stem(0), "DAT000");
  EXPECT_EQ(register_table_stem(5), "DAT005");
  EXPECT_EQ(register_table_stem(80), "DAT080");
  EXPECT_EQ(register_table_stem(255), "DAT255");
  EXPECT_EQ(register_table_stem(kJobCodeTable), "DATP034");
  EXPECT_EQ(table_digits(16), "016");
  EXPECT_EQ(register_table_path("d/", 33, "005"), "d/DAT033.005");
}

}  // namespace
}  // namespace kv::storefiles
