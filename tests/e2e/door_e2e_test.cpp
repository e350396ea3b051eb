// The DOS door's round trip with the real programs and the kvsuite wrapper:
// a menu stand-in leaves through the door, the commands of DO.BAT run in the
// shell, the door comes back and the next program receives the block.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

class DoorRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = fake.path("bin/");
    std::filesystem::create_directory(bin);
    // The next program after the door keeps the block it received.
    write_script("kv0fin4", "#!/bin/sh\ncp \"$KV_BLOCK\" received.block\n");
    block = tools::default_block(fake.dir(), bin);
    block.next_program = "KV0FIN4";
    block.store_number = 4;
    block.store_table[4][7] = "004";
    block.polled_flags[4] = "XX";
    block.door_40 = std::string("\x00\xff\\", 3);
    save_block(fake.files(), fake.path("KVBLOCK"), block);
  }
  void write_script(const std::string& name, const std::string& text, mode_t mode = 0755) {
    std::ofstream(bin + name) << text;
    chmod((bin + name).c_str(), mode);
  }
  // The menu stand-in: writes DO.BAT for a visit (CR LF line ends), then
  // hands control to the door with run state 2.
  void write_menu(const std::string& commands, const std::string& before_door = "") {
    write_script("menu", "#!/bin/sh\nprintf '" + commands + "' > DO.BAT\n" + before_door + "exec '" +
                             bin_path("kv0door") + "'\n");
  }
  std::map<std::string, std::string> suite_env() const {
    return {{"KV_BLOCK", fake.path("KVBLOCK")}, {"KV_KEYS", "\x01unset"}, {"KV_NOW", "\x01unset"}};
  }
  testing::ProcessResult run_suite() {
    return run_process({bin_path("kvsuite"), bin + "menu"}, fake.dir(), suite_env());
  }
  Block restored() const {
    Block expected = block;
    expected.version_tag = "4.0:000";
    return expected;
  }

  testing::FakeEnv fake;
  std::string bin;
  Block block;
};

TEST_F(DoorRoundTrip, CommandsOfDoBatRunAndTheNextProgramReceivesTheRestoredBlock) {
  write_menu("echo \"ran in $PWD\" >> commands.txt\\r\\nrem a remark is skipped\\r\\n\\r\\n");
  fake.write_file("afterdo.bat", "echo after\n");
  auto result = run_suite();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(fake.read_file("commands.txt"), "ran in " + std::filesystem::canonical(fake.dir()).string() + "\n");
  ASSERT_TRUE(fake.has_file("received.block")) << result.out << result.err;
  EXPECT_EQ(parse_block(fake.read_file("received.block")), restored());
  EXPECT_EQ(result.err.find("not found"), std::string::npos) << result.err;  // the remark was not run
  EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\necho after\r\n");
  for (const char* line : {"DOS door activated...", "Returning from DOS door...", "Returning to KV0FIN4..."}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
}

TEST_F(DoorRoundTrip, SuiteLeavesThroughTheDoorAgainAfterComingBack) {
  // The next program leaves once more with the same command before it keeps
  // what it received.
  write_script("kv0fin4",
               "#!/bin/sh\nif [ -e received.1 ]; then cp \"$KV_BLOCK\" received.block; exit 0; fi\n"
               "cp \"$KV_BLOCK\" received.1\nprintf 'echo ran >> commands.txt\\r\\n' > DO.BAT\nexec '" +
                   bin_path("kv0door") + "'\n");
  write_menu("echo ran >> commands.txt\\r\\n");
  auto result = run_suite();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(fake.read_file("commands.txt"), "ran\nran\n");
  EXPECT_EQ(parse_block(fake.read_file("received.1")), restored());
  EXPECT_EQ(parse_block(fake.read_file("received.block")), restored());
}

TEST_F(DoorRoundTrip, WrapperStartedAtTheDoorComesBackFromAVisit) {
  // The way out ran without the wrapper; the operator comes back by hand.
  auto out = run_process({bin_path("kv0door")}, fake.dir(), suite_env());
  ASSERT_EQ(out.status, 0) << out.err;
  ASSERT_FALSE(fake.has_file("KVBLOCK"));
  fake.write_file("DO.BAT", "echo ran >> commands.txt\n");
  auto result = run_process({bin_path("kvsuite"), "kv0door"}, fake.dir(), suite_env());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fake.has_file("commands.txt"));  // already run in the shell
  EXPECT_EQ(parse_block(fake.read_file("received.block")), restored());
  // A second start from the shell, with no block: the visit is used.
  std::remove(fake.path("KVBLOCK").c_str());
  result = run_process({bin_path("kvsuite"), "kv0door"}, fake.dir(), suite_env());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Security Violation..."), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("did not return"), std::string::npos) << result.err;
}

TEST_F(DoorRoundTrip, DoorThatRefusesToComeBackEndsTheWrapper) {
  // The command takes the save file away: the door shows its violation and
  // the block stays lost to the suite.
  write_menu("rm SAVECOM\\r\\n");
  auto result = run_suite();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Security Violation..."), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("did not return"), std::string::npos) << result.err;
  EXPECT_FALSE(fake.has_file("received.block"));
}

TEST_F(DoorRoundTrip, UnsafeDoBatIsNotRunButTheDoorStillReturns) {
  struct Case {
    const char* what;
    std::string before_door;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"written by others", "chmod 666 DO.BAT\n", "DO.BAT not run: it can be written by others"},
      {"in a directory others can write", "chmod 777 .\n", "DO.BAT not run: it is in a directory others can write"},
      {"a symbolic link", "mv DO.BAT commands.bat && ln -s commands.bat DO.BAT\n",
       "DO.BAT not run: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save_block(fake.files(), fake.path("KVBLOCK"), block);
    std::remove(fake.path("received.block").c_str());
    write_menu("echo ran >> commands.txt\\r\\n", c.before_door);
    auto result = run_suite();
    chmod(fake.dir().c_str(), 0700);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fake.has_file("commands.txt"));
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(parse_block(fake.read_file("received.block")), restored());
    if (fake.has_file("commands.bat")) {
      EXPECT_EQ(fake.read_file("commands.bat"), "echo ran >> commands.txt\r\n");
    }
  }
}

// Files planted in place of the door's own: what a link points to is never
// written, cut or created, and a FIFO holds neither the door nor kvsuite.
TEST_F(DoorRoundTrip, PlantedLinksAreReplacedAndAFifoHoldsNothingUp) {
  std::filesystem::create_directory(fake.path("run"));
  const std::string run = fake.path("run");
  fake.write_file("victim", "precious\n");
  fake.write_file("run/afterdo.bat", "echo after\n");
  ASSERT_EQ(::symlink("../victim", fake.path("run/DO.BAT").c_str()), 0);
  ASSERT_EQ(::symlink("../gone", fake.path("run/SAVECOM").c_str()), 0);
  // The way out of the suite, by hand: the save file link is replaced.
  save_block(fake.files(), fake.path("run/KVBLOCK"), block);
  auto env = suite_env();
  env["KV_BLOCK"] = fake.path("run/KVBLOCK");
  auto out = run_process({bin_path("kv0door")}, run, env);
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_FALSE(fake.has_file("gone"));
  EXPECT_FALSE(std::filesystem::is_symlink(fake.path("run/SAVECOM")));

  // The way back through a linked DO.BAT: the link is replaced.
  env["KV_KEYS"] = "";
  auto result = run_process({bin_path("kvsuite"), "kv0door"}, run, env);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fake.read_file("victim"), "precious\n");
  EXPECT_FALSE(std::filesystem::is_symlink(fake.path("run/DO.BAT")));
  EXPECT_EQ(fake.read_file("run/DO.BAT"), "REM\r\necho after\r\n");

  // A dangling DO.BAT link: its target is not created.
  std::remove(fake.path("run/DO.BAT").c_str());
  std::remove(fake.path("run/KVBLOCK").c_str());
  ASSERT_EQ(::symlink("../created", fake.path("run/DO.BAT").c_str()), 0);
  result = run_process({bin_path("kvsuite"), "kv0door"}, run, env);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_FALSE(fake.has_file("created"));

  // A FIFO named DO.BAT, left by the commands of a visit and met on the
  // way back, and planted before the suite leaves.
  write_menu("rm DO.BAT; mkfifo DO.BAT\\r\\n");
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  result = run_process({bin_path("kvsuite"), bin + "menu"}, fake.dir(), suite_env(), 20);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("Security Violation..."), std::string::npos) << result.out;
  write_script("menu", "#!/bin/sh\nrm -f DO.BAT; mkfifo DO.BAT\nexec '" + bin_path("kv0door") + "'\n");
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  result = run_process({bin_path("kvsuite"), bin + "menu"}, fake.dir(), suite_env(), 20);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("DO.BAT not run: it is not a regular file"), std::string::npos) << result.err;
}

TEST_F(DoorRoundTrip, DoBatIsNotRunWhenTheSuiteEndsAnotherWay) {
  fake.write_file("DO.BAT", "echo ran >> commands.txt\r\n");
  write_script("menu", "#!/bin/sh\nexit 0\n");
  auto result = run_suite();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fake.has_file("commands.txt"));
  EXPECT_TRUE(fake.has_file("KVBLOCK"));
}

}  // namespace
}  // namespace kv
