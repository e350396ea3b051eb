// Keys from a real terminal (a pseudo terminal): raw mode, escape
// sequences, and the modes put back at exit and on a fatal signal.
#include "platform/console/terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console/keyboard.h"

namespace kv::platform {
namespace {

using namespace std::string_literals;

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    ::close(slave_);
    ::close(master_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  tcflag_t local_flags() {
    termios t;
    ::tcgetattr(slave_, &t);
    return t.c_lflag;
  }
  // Runs `body` in a child whose standard input is the terminal; returns its
  // wait status.
  template <class F>
  int in_child(F body) {
    std::fflush(nullptr);  // the child must not repeat the test's output
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(slave_, STDIN_FILENO);
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(PseudoTerminal, RawKeysFromEscapeSequencesAndALoneEsc) {
  ASSERT_TRUE(local_flags() & ICANON);
  int status = in_child([&] {
    auto kb = make_terminal_keyboard();
    if (local_flags() & (ICANON | ECHO)) ::_exit(10);
    type("\x1bOP\x1b[B\r");
    if (kb->wait(2) != "\0;"s) ::_exit(11);
    if (kb->wait(2) != "\0P"s) ::_exit(12);
    if (kb->wait(2) != "\r") ::_exit(13);  // ENTER is CR on a raw terminal
    type("\x1b");
    if (kb->wait(2) != "\x1b") ::_exit(14);  // alone, after a short while
    if (kb->exhausted()) ::_exit(15);
    ::exit(0);  // exit handlers put the modes back
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(local_flags() & ICANON);
  EXPECT_TRUE(local_flags() & ECHO);
}

TEST_F(PseudoTerminal, ModesComeBackOnAFatalSignal) {
  int status = in_child([&] {
    auto kb = make_terminal_keyboard();
    if (local_flags() & ICANON) ::_exit(10);
    ::raise(SIGTERM);
    ::_exit(11);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(local_flags() & ICANON);
}

TEST_F(PseudoTerminal, RestoreAndResumeAroundAHandOff) {
  int status = in_child([&] {
    auto kb = make_terminal_keyboard();
    restore_terminal();
    if (!(local_flags() & ICANON)) ::_exit(10);
    resume_raw_mode();
    if (local_flags() & ICANON) ::_exit(11);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kv::platform
