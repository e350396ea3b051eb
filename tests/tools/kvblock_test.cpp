// kvblock: a new block never writes over one by accident, items keep to
// their ranges, a missing block is an error, directories with or without
// their slash.
#include "tools/kvblock.h"

#include <gtest/gtest.h>

#include <sstream>

#include "frame/block_file.h"
#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

// Each test gets its own empty file system. The block path and the program directory handed to
// run_kvblock are fixed here, so a test names them only when it wants others.
class KvblockTest : public ::testing::Test {
 protected:
  // Clears both streams first, so that out and err hold the text of the latest run alone.
  int run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return run_kvblock(fs, args, "/b/KVBLOCK", "/prog/", out, err);
  }
  // Loads the block from the file at each call, so the checks see what was really written.
  Block block() { return load_block(fs, "/b/KVBLOCK"); }

  testing::MemoryFileSystem fs;
  std::ostringstream out, err;
};

TEST_F(KvblockTest, NewRefusesToWriteOverAnExistingBlockWithoutForce) {
  ASSERT_EQ(run({"new", "store_number=4"}), 0) << err.str();
  EXPECT_EQ(run({"new", "store_number=9"}), 1);
  EXPECT_NE(err.str().find("/b/KVBLOCK exists; --force writes over it"), std::string::npos) << err.str();
  EXPECT_EQ(block().store_number, 4) << "the block stays as it was";
  EXPECT_EQ(run({"new", "--force", "store_number=9"}), 0) << err.str();
  EXPECT_EQ(block().store_number, 9);
}

TEST_F(KvblockTest, ItemsOutOfTheirRangeAreRefused) {
  // These runs must come before the accepted ones below: with --force in place, only the refusal
  // itself keeps the file from appearing, and the check that it does not exist would fail once any
  // run had written it.
  for (const char* bad :
       {"store_number=99", "store_number=0", "run_state=7", "run_state=-1", "run_state=2.5", "serial_port=3",
        "normal_bg=8", "title_fg=32", "poll_result=X", "labour_option=yes", "recalc_request=2"}) {
    EXPECT_EQ(run({"new", "--force", bad}), 2) << bad;
    EXPECT_NE(err.str().find("out of range"), std::string::npos) << bad << ": " << err.str();
    EXPECT_FALSE(fs.exists("/b/KVBLOCK", platform::PathMode::Exact)) << bad << ": nothing written";
  }
  for (const char* fine : {"store_number=32", "run_state=0", "serial_port=2", "poll_result=", "labour_option=Y",
                           "normal_fg=31", "queue_mode=99", "handoff_code=99"}) {
    EXPECT_EQ(run({"new", "--force", fine}), 0) << fine << ": " << err.str();
  }
  // The last accepted run set only handoff_code, so the block now has the default store number 1
  // again, not the 32 of the first run.
  ASSERT_EQ(run({"set", "run_state=1"}), 0) << err.str();
  // A refused set leaves the file alone: the run_state of the set before it and the default store
  // number are both still there.
  EXPECT_EQ(run({"set", "store_number=33"}), 2);
  EXPECT_EQ(block().run_state, 1);
  EXPECT_EQ(block().store_number, 1);
}

TEST_F(KvblockTest, AMissingBlockIsAnErrorForShowGetAndSet) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"show"}, {"get", "run_state"}, {"set", "run_state=2"}}) {
    // Exit code 1 stands for a missing block, 2 for a mistake in the arguments.
    EXPECT_EQ(run(args), 1) << args[0];
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("/b/KVBLOCK: no such block file"), std::string::npos) << err.str();
    EXPECT_FALSE(fs.exists("/b/KVBLOCK", platform::PathMode::Exact));
  }
}

TEST_F(KvblockTest, DirectoriesWithOrWithoutTheirSlashAndOptionsAnywhere) {
  // One directory is given as a separate argument without its slash, the other after "=" with it;
  // both are stored with one slash at the end.
  ASSERT_EQ(run({"new", "--data-dir", "/data", "--program-dir=/bin/"}), 0) << err.str();
  EXPECT_EQ(block().data_dir, "/data/");
  EXPECT_EQ(block().program_dir, "/bin/");
  ASSERT_EQ(run({"--force", "new", "--data-dir=/data/", "-f", "/b/OTHER"}), 0) << err.str();
  EXPECT_EQ(load_block(fs, "/b/OTHER").data_dir, "/data/");
  // No --program-dir was given for this block, so it takes the directory that run() passes in.
  EXPECT_EQ(load_block(fs, "/b/OTHER").program_dir, "/prog/");
  ASSERT_EQ(run({"get", "data_dir", "--file=/b/OTHER"}), 0);
  EXPECT_EQ(out.str(), "/data/\n");
}

TEST_F(KvblockTest, UsageErrors) {
  // --force is refused with show, and new wants an item as name=value. The empty argument list has
  // no args[0], hence the guard in the message below.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"bogus"}, {"--bogus", "show"}, {"show", "--force"}, {"new", "store_number"}, {"show", "extra"}}) {
    EXPECT_EQ(run(args), 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(err.str().find("kvblock: "), std::string::npos);
  }
}

}  // namespace
}  // namespace kv::tools
