/*
 * Builds small store files byte by byte and compares the CSV that the registered views make of
 * them. The helper csv runs dump_file for one table and hands back the text, while a FakeEnv holds
 * the files. The last checks make sure that dumping a missing file fails without creating it.
 */
#include "tools/kvdump_convert.h"

#include <gtest/gtest.h>

#include <sstream>

#include "storefiles/mbf.h"
#include "storefiles/table_index.h"
#include "support/fake_env.h"

namespace kv::tools {
namespace {

// The view's CSV of one of its tables (the first when `table` is empty).
std::string csv(const DumpRegistry& registry, platform::FileSystem& fs, const std::string& path,
                const std::string& table = "") {
  std::ostringstream out, err;
  DumpRequest request;
  request.table = table;
  // A failed expectation does not stop the test, so the text is still returned and compared by the
  // caller.
  EXPECT_EQ(dump_file(fs, path, out, err, registry, request), 0) << err.str();
  return out.str();
}

TEST(KvdumpConvert, TableIndexPollSetupAndDayOfWeek) {
  kv::testing::FakeEnv fake;
  DumpRegistry registry;
  add_convert_dumps(registry);
  ASSERT_NE(registry.find("kvdindx"), nullptr);
  ASSERT_NE(registry.find("KVDAYSTK"), nullptr);

  fake.write_file("KVDINDX.005", storefiles::format_index_record({5, 12, 0, 0, 0, 21, 272}));
  std::ostringstream out, err;
  EXPECT_EQ(csv(registry, fake.files(), fake.path("KVDINDX.005")),
            "record,table,record_count,group1,group2,value5,record_length,byte_count\n1,5,12,0,0,0,21,272\n");

  // Five records of 340 bytes, all zero except two places: the first two bytes of record 4 hold
  // the table of entry 1, and byte 300 of record 5 holds the selector.
  std::string setup(5 * 340, '\0');
  const auto table = mbf::from_integer(25);
  setup.replace(3 * 340, 2, std::string(table.begin(), table.end()));
  setup[4 * 340 + 300] = '3';
  fake.write_file("KVD055.005", setup);
  const std::string list = csv(registry, fake.files(), fake.path("KVD055.005"));
  EXPECT_EQ(list.substr(0, 41), "entry,table,number1,number2\n1,25,0,0\n2,0,");
  EXPECT_EQ(list.find("selector"), std::string::npos) << "the poll list keeps its one shape";
  // The selector comes out only when its table is asked for by name.
  EXPECT_EQ(csv(registry, fake.files(), fake.path("KVD055.005"), "settings"), "transaction_selector\n3\n");

  std::string day(256, '\0');
  // Bytes 6 to 9 hold the net of the second slot as a four-byte single, and byte 10 its
  // transaction count. The empty slots on both sides must show zeros, which proves the offsets.
  const auto net = mbf::from_single(75.5f);
  day.replace(6, 4, std::string(net.begin(), net.end()));
  day[10] = 15;
  fake.write_file("KVDAYSTK.005", day);
  EXPECT_EQ(csv(registry, fake.files(), fake.path("KVDAYSTK.005")).substr(0, 58),
            "weekday,slot,net,transactions\n1,1,0,0\n1,2,75.5,15\n1,3,0,0\n");

  EXPECT_EQ(dump_file(fake.files(), fake.path("KVDINDX.MISSING"), out, err, registry), 1);
  EXPECT_FALSE(fake.has_file("KVDINDX.MISSING"));
  EXPECT_FALSE(fake.has_file("MISSING.005"));
}

}  // namespace
}  // namespace kv::tools
