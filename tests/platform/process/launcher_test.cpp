// The hand-off by exec: which names are refused, which program is found,
// and the environment the next program gets.
#include "platform/process/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/run_error.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

class LauncherTest : public ::testing::Test {
 protected:
  // A program that writes its name and its KV_ variables to `out`.
  void make_program(const std::string& name, const std::string& out) {
    // The program's name is fixed in the text, so the output tells which file ran. ${KV_NOW-unset}
    // gives "unset" only for a variable that does not exist; one set to nothing would print as
    // empty.
    fake.write_file(name, "#!/bin/sh\n{ echo \"prog=" + name +
                              "\"; echo \"now=${KV_NOW-unset}\"; echo \"keys=${KV_KEYS-unset}\"; "
                              "echo \"other=${KV_OTHER-unset}\"; } > '" +
                              fake.path(out) + "'\n");
    ::chmod(fake.path(name).c_str(), 0755);
  }

  // Runs exec in a child; the child's exit status is 90 + the error number
  // when exec threw, else the program's own.
  int exec_in_child(const std::string& dir, const std::string& name, const HandOffSettings& settings) {
    std::fflush(nullptr);  // the child must not repeat the test's output
    pid_t pid = ::fork();
    // The variables are changed in the child alone, so the test process keeps its own environment
    // for the tests that follow.
    if (pid == 0) {
      ::unsetenv("KV_NOW");
      ::unsetenv("KV_KEYS");
      ::setenv("KV_OTHER", "kept", 1);
      // A successful exec does not return. Status 91 means file not found, 92 another run error,
      // and 93 that exec came back without throwing. _exit ends the child without running the test
      // program's exit handlers.
      try {
        make_exec_launcher()->exec(dir, name, settings);
      } catch (const RunError& e) {
        ::_exit(e.number() == kFileNotFound ? 91 : 92);
      }
      ::_exit(93);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which no expected value matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::FakeEnv fake;
};

TEST_F(LauncherTest, RefusesNamesThatCouldLeaveTheProgramDirectory) {
  auto launcher = make_exec_launcher();
  // The refusal is an exception thrown before anything is replaced, so it can be tested without a
  // child. "kv..0" shows that two dots are refused even inside a name with no separator.
  for (std::string name : {"", "../kv0000", "sub/kv0000", "..", "a\\b", "kv..0"}) {
    try {
      launcher->exec(fake.dir(), name, {});
      ADD_FAILURE() << name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kBadFileName) << name;
    }
  }
}

TEST_F(LauncherTest, AMissingProgramIsFileNotFound) {
  try {
    make_exec_launcher()->exec(fake.dir(), "kv0fin4", {});
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kFileNotFound);
  }
}

// The name matches but for its case, yet a file that cannot be run is reported just as a missing
// one is.
TEST_F(LauncherTest, AFileThatIsNoProgramIsFileNotFound) {
  fake.write_file("kv0fin4", "not executable");
  try {
    make_exec_launcher()->exec(fake.dir(), "KV0FIN4", {});
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kFileNotFound);
  }
}

TEST_F(LauncherTest, FindsTheProgramInAnyCaseAndPassesTheClockAndKeysOn) {
  make_program("kv0fin4", "out.txt");
  HandOffSettings settings{"1988-01-04 10:00:05.000", "{ENTER}x"};
  EXPECT_EQ(exec_in_child(fake.dir(), "KV0FIN4", settings), 0);
  EXPECT_EQ(fake.read_file("out.txt"), "prog=kv0fin4\nnow=1988-01-04 10:00:05.000\nkeys={ENTER}x\nother=kept\n");
}

// Default settings must leave the variables out altogether, not pass them on as empty strings.
TEST_F(LauncherTest, LeavesKvNowAndKvKeysUnsetWhenTheyWereNotSet) {
  make_program("kv0dque", "out.txt");
  EXPECT_EQ(exec_in_child(fake.dir(), "Kv0DQue", {}), 0);
  EXPECT_EQ(fake.read_file("out.txt"), "prog=kv0dque\nnow=unset\nkeys=unset\nother=kept\n");
}

// Each variant writes to a file of its own, so the files present afterwards show which one ran.
// This needs a file system that tells case apart.
TEST_F(LauncherTest, TheExactSpellingWins) {
  make_program("KV0000", "upper.txt");
  make_program("kv0000", "lower.txt");
  EXPECT_EQ(exec_in_child(fake.dir(), "kv0000", {}), 0);
  EXPECT_TRUE(fake.has_file("lower.txt"));
  EXPECT_FALSE(fake.has_file("upper.txt"));
}

TEST_F(LauncherTest, AnEmptyProgramDirectoryIsTheCurrentDirectory) {
  make_program("kv0vp", "out.txt");
  // The child inherits the current directory, so the change must come before the fork in
  // exec_in_child.
  fake.chdir_into();
  EXPECT_EQ(exec_in_child("", "KV0VP", {}), 0);
  EXPECT_NE(fake.read_file("out.txt").find("prog=kv0vp"), std::string::npos);
}

}  // namespace
}  // namespace kv::platform
