#include "tools/kvdump_convert.h"

#include <gtest/gtest.h>

#include <sstream>

#include "storefiles/mbf.h"
#include "storefiles/table_index.h"
#include "support/fake_env.h"

namespace kv::tools {
namespace {

TEST(KvdumpConvert, TableIndexPollSetupAndDayOfWeek) {
  kv::testing::FakeEnv fake;
  DumpRegistry registry;
  add_convert_dumps(registry);
  ASSERT_NE(registry.find("kvdindx"), nullptr);
  ASSERT_NE(registry.find("KVDAYSTK"), nullptr);

  fake.write_file("KVDINDX.005", storefiles::format_index_record({5, 12, 0, 0, 0, 21, 272}));
  std::ostringstream out, err;
  EXPECT_EQ((*registry.find("KVDINDX"))(fake.files(), fake.path("KVDINDX.005"), out, err), 0);
  EXPECT_EQ(out.str(),
            "record,table,record_count,group1,group2,value5,record_length,byte_count\n1,5,12,0,0,0,21,272\n");

  std::string setup(5 * 340, '\0');
  const auto table = mbf::from_integer(25);
  setup.replace(3 * 340, 2, std::string(table.begin(), table.end()));
  setup[4 * 340 + 300] = '3';
  fake.write_file("KVD055.005", setup);
  out.str("");
  EXPECT_EQ(dump_poll_setup(fake.files(), fake.path("KVD055.005"), out, err), 0);
  EXPECT_EQ(out.str().substr(0, 41), "entry,table,number1,number2\n1,25,0,0\n2,0,");
  EXPECT_NE(out.str().find("\ntransaction_selector,3\n"), std::string::npos);

  std::string day(256, '\0');
  const auto net = mbf::from_single(75.5f);
  day.replace(6, 4, std::string(net.begin(), net.end()));
  day[10] = 15;
  fake.write_file("KVDAYSTK.005", day);
  out.str("");
  EXPECT_EQ(dump_day_of_week(fake.files(), fake.path("KVDAYSTK.005"), out, err), 0);
  EXPECT_EQ(out.str().substr(0, 58), "weekday,slot,net,transactions\n1,1,0,0\n1,2,75.5,15\n1,3,0,0\n");

  EXPECT_EQ(dump_table_index(fake.files(), fake.path("MISSING.005"), out, err), 1);
  EXPECT_FALSE(fake.has_file("MISSING.005"));
}

}  // namespace
}  // namespace kv::tools
