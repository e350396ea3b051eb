// kvpollset: the data directory with or without its slash, GNU options.
#include "tools/kvpollset.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

TEST(Kvpollset, DataDirectoryWithOrWithoutItsSlash) {
  // The three spellings must mean the same: values as separate words, values after an equals sign,
  // and short options mixed in between the table numbers.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--data-dir", "/d", "--ext", "002", "5", "16"},
                                                                {"--data-dir=/d/", "--ext=002", "5", "16"},
                                                                {"5", "-d", "/d", "16", "-e", "002"}}) {
    testing::MemoryFileSystem fs;
    std::ostringstream out, err;
    ASSERT_EQ(run_kvpollset(fs, args, out, err), 0) << args[0] << ": " << err.str();
    const auto written = fs.get("/d/KVD055.002");
    ASSERT_TRUE(written) << args[0];
    // The file has five records although only two tables are listed.
    EXPECT_EQ(written->size(), 5 * kPollSetupRecordLength);
    // Joining the directory and the name without adding a slash would write here.
    EXPECT_FALSE(fs.get("/dKVD055.002")) << args[0];
  }
}

TEST(Kvpollset, UsageErrorsGiveTwo) {
  // In turn: no extension, a table that is not a number, a selector out of range, and an unknown
  // option.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"5"}, {"--ext", "002", "x"}, {"--ext", "002", "--selector", "9", "5"}, {"--ext", "002", "--bogus"}}) {
    testing::MemoryFileSystem fs;
    std::ostringstream out, err;
    EXPECT_EQ(run_kvpollset(fs, args, out, err), 2) << args[0];
    EXPECT_NE(err.str().find("kvpollset: "), std::string::npos);
  }
}

// A list kept in entries 1-15 is fetched only by the call that builds the
// table index: the set-up is written, with a warning.
TEST(Kvpollset, WarnsWhenEntriesFrom16HoldNoTable) {
  // A dash leaves its entry empty, so fifteen of them put the next table in entry 16.
  const std::vector<std::string> first15(15, "-");
  struct Case {
    std::vector<std::string> tables;
    bool warns;
  };
  auto with_first15 = [&](std::vector<std::string> more) {
    std::vector<std::string> all = first15;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // A 99 in entry 16 still warns, so it does not count as a table. In the last case two more
  // dashes move table 16 to entry 18, which is enough to stay silent.
  for (const Case& c : {Case{{"5", "16", "25", "31", "60"}, true}, Case{with_first15({"99"}), true}, Case{{}, true},
                        Case{with_first15({"5", "25"}), false}, Case{with_first15({"-", "-", "16"}), false}}) {
    std::vector<std::string> args = {"--data-dir", "/d", "--ext", "001"};
    args.insert(args.end(), c.tables.begin(), c.tables.end());
    testing::MemoryFileSystem fs;
    std::ostringstream out, err;
    // The warning changes neither the status nor the writing of the file.
    EXPECT_EQ(run_kvpollset(fs, args, out, err), 0) << err.str();
    EXPECT_TRUE(fs.get("/d/KVD055.001"));
    EXPECT_EQ(err.str().find("entries 16-34 of the poll list of store 001 hold no table") != std::string::npos, c.warns)
        << c.tables.size() << " tables: " << err.str();
  }
}

}  // namespace
}  // namespace kv::tools
