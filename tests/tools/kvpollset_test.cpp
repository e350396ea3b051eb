// kvpollset: the data directory with or without its slash, GNU options.
#include "tools/kvpollset.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

TEST(Kvpollset, DataDirectoryWithOrWithoutItsSlash) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--data-dir", "/d", "--ext", "002", "5", "16"},
                                                                {"--data-dir=/d/", "--ext=002", "5", "16"},
                                                                {"5", "-d", "/d", "16", "-e", "002"}}) {
    testing::MemoryFileSystem fs;
    std::ostringstream out, err;
    ASSERT_EQ(run_kvpollset(fs, args, out, err), 0) << args[0] << ": " << err.str();
    const auto written = fs.get("/d/KVD055.002");
    ASSERT_TRUE(written) << args[0];
    EXPECT_EQ(written->size(), 5 * kPollSetupRecordLength);
    EXPECT_FALSE(fs.get("/dKVD055.002")) << args[0];
  }
}

TEST(Kvpollset, UsageErrorsGiveTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"5"}, {"--ext", "002", "x"}, {"--ext", "002", "--selector", "9", "5"}, {"--ext", "002", "--bogus"}}) {
    testing::MemoryFileSystem fs;
    std::ostringstream out, err;
    EXPECT_EQ(run_kvpollset(fs, args, out, err), 2) << args[0];
    EXPECT_NE(err.str().find("kvpollset: "), std::string::npos);
  }
}

}  // namespace
}  // namespace kv::tools
