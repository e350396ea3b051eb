// Real programs handing control to each other through the block file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frame/block_file.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

using testing::bin_path;
using testing::run_process;

// Each test alters the block that SetUp built in memory, saves it as KVBLOCK and runs a real
// program on it. The kv0000 in bin/ is a shell script, and only it writes received.block, so that
// file shows whether control was passed on and what arrived.
class HandOff : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = fake.path("bin/");
    std::filesystem::create_directory(bin);
    // The next program: a script that keeps what it received.
    write_script("kv0000",
                 "#!/bin/sh\nprintf 'KV_NOW=%s\\nKV_KEYS=%s\\n' \"$KV_NOW\" \"$KV_KEYS\" > received.env\n"
                 "cp \"$KV_BLOCK\" received.block\n");
    block = tools::default_block(fake.dir(), bin);
    block.store_number = 3;
    // The asterisk is the one thing kv0rque is expected to change: the first test wants "REPORTS"
    // back and every other field equal.
    block.store_table[3][3] = "*REPORTS";
    block.store_table[3][7] = "003";
    block.next_program = "KV0000";
    block.polled_flags[3] = std::string(60, '0');
    // The length of 3 is needed because the literal starts with a NUL, which would otherwise end
    // the string at once. NUL, 0xff and a backslash must all survive the text form of the block.
    block.door_40 = std::string("\x00\xff\\", 3);
  }
  // The temporary stream closes at the end of its statement, so the text is on file before chmod
  // makes it executable.
  void write_script(const std::string& name, const std::string& text) {
    std::ofstream(bin + name) << text;
    chmod((bin + name).c_str(), 0755);
  }
  // emplace leaves an existing key alone, so a test's own KV_NOW or KV_KEYS wins over the defaults
  // here.
  testing::ProcessResult run(const std::string& program, std::map<std::string, std::string> env = {}) {
    env.emplace("KV_BLOCK", fake.path("KVBLOCK"));
    env.emplace("KV_KEYS", "\x01unset");
    env.emplace("KV_NOW", "\x01unset");
    return run_process({bin_path(program)}, fake.dir(), env);
  }

  testing::FakeEnv fake;
  // Keeps its trailing slash, since program names are appended to it directly.
  std::string bin;
  Block block;
};

TEST_F(HandOff, NextProgramReceivesTheBlockWithOnlyWhatTheProgramChanged) {
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  auto result = run("kv0rque", {{"KV_NOW", "1988-01-04 23:59:59"}, {"KV_KEYS", "{F1}x"}});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(fake.has_file("received.block")) << result.out << result.err;
  Block expected = block;
  expected.store_table[3][3] = "REPORTS";
  EXPECT_EQ(parse_block(fake.read_file("received.block")), expected);
  const std::string env = fake.read_file("received.env");
  // "KV_NOW=" is 7 characters and the time 19, so 26 compares up to the seconds and ignores
  // whatever follows.
  EXPECT_EQ(env.substr(0, 26), "KV_NOW=1988-01-04 23:59:59") << env;  // the clock runs on, never back
  EXPECT_NE(env.find("KV_KEYS={F1}x\n"), std::string::npos) << env;   // kv0rque read no key
}

TEST_F(HandOff, ProgramNamesAreFoundWithoutRegardToCase) {
  block.next_program = "Kv0000";
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  EXPECT_EQ(run("kv0rque").status, 0);
  EXPECT_TRUE(fake.has_file("received.block"));
}

TEST_F(HandOff, MissingNextProgramIsAnError) {
  block.next_program = "NOSUCH";
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  auto result = run("kv0rque");
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(fake.has_file("received.block"));
}

TEST_F(HandOff, MalformedBlockFileStopsWithOneLineAndStatusTwo) {
  fake.write_file("KVBLOCK", "run_state=2\nnot a line\n");
  auto result = run("kv0rque");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.err.find("KVBLOCK:2:"), std::string::npos) << result.err;
  EXPECT_EQ(fake.read_file("KVBLOCK"), "run_state=2\nnot a line\n");
}

TEST_F(HandOff, MalformedKeyScriptOrClockStopsLikeAMalformedBlock) {
  // The block is valid here, so status 2 can only come from the variable under test.
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  const std::string before = fake.read_file("KVBLOCK");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"KV_KEYS", "ab{NOSUCHKEY}"}, {"KV_NOW", "1988-13-01 00:00:00"}, {"KV_NOW", "yesterday"}}) {
    auto result = run("kv0rque", {{name, value}});
    EXPECT_EQ(result.status, 2) << name << "=" << value;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(fake.read_file("KVBLOCK"), before);
    EXPECT_FALSE(fake.has_file("received.block"));
  }
}

TEST_F(HandOff, QueueRunsItsJobsAndEndsAtTheMenu) {
  // Notes the store number found in the block it was given, then replaces itself with the kv0dque
  // beside it, which returns control to the queue.
  write_script("kv0fin4",
               "#!/bin/sh\necho \"fin4 $(grep '^store_number=' \"$KV_BLOCK\")\" >> jobs.txt\n"
               "exec \"$(dirname \"$0\")/kv0dque\"\n");
  // The script looks for kv0dque in its own directory, so the real program has to appear in bin/
  // too.
  ASSERT_EQ(symlink(bin_path("kv0dque").c_str(), (bin + "kv0dque").c_str()), 0);
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  // Two stores with one job each make two steps: store 4, then store 7. With none left, the queue
  // goes on to the kv0000 script, and step=2 remains in KVDQUE.
  auto init = run_process(
      {bin_path("kv0dque"), "--init", "stores=4 7", "jobs=KV0FIN4", "poll_date=0104", "year_text=1988"}, fake.dir());
  ASSERT_EQ(init.status, 0) << init.err;
  auto result = run("kv0dque");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fake.read_file("jobs.txt"), "fin4 store_number=4\nfin4 store_number=7\n");
  EXPECT_TRUE(fake.has_file("received.block"));
  EXPECT_NE(fake.read_file("KVDQUE").find("step=2\n"), std::string::npos);
}

TEST(Programs, AnswerHelpAndVersion) {
  for (const char* name :
       {"kv0000", "kv0vp", "kv0dque", "kv0rque", "kvblock", "kvdump", "kv0pncr3", "kv0dncr3", "kv0fin4", "kvcalendar",
        "kvfinsetup", "kvpollset", "kvstoreday", "regsim", "kv0door", "kvsuite"}) {
    if (access(bin_path(name).c_str(), X_OK) != 0) continue;  // not built in this tree
    for (const char* flag : {"--help", "--version"}) {
      auto result = run_process({bin_path(name), flag}, "/tmp");
      EXPECT_EQ(result.status, 0) << name << " " << flag;
      EXPECT_FALSE(result.out.empty()) << name << " " << flag;
    }
  }
}

}  // namespace
}  // namespace kv
