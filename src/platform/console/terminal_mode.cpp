/*
 * Switches one terminal to raw keys and puts its saved modes back. The first successful save fixes
 * the descriptor and modes that later calls work from, and installs the exit and signal hooks. A
 * raw flag makes restoring do nothing unless raw mode is on, so explicit calls, exit and signals
 * can overlap.
 */
#include "platform/console/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kv::platform {
namespace {

// Plain statics: the signal handler may touch only these.
struct termios g_saved;
int g_fd = -1;
volatile sig_atomic_t g_raw = 0;
char g_reset[64];
std::size_t g_reset_len = 0;
bool g_handlers_installed = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The raised signal stays blocked until this handler returns; then the default action ends the
// process, so its parent still sees death by that signal.
void on_fatal_signal(int sig) {
  restore_terminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  std::atexit(restore_terminal);
  for (int sig : kFatalSignals) {
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
}

bool apply_raw() {
  struct termios raw = g_saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // With both zero, read() returns at once, giving 0 when nothing waits. TerminalKeyboard takes 0
  // as end of input, so it must poll first.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(g_fd, TCSANOW, &raw) != 0) return false;
  g_raw = 1;
  return true;
}

}  // namespace

bool enter_raw_mode(int fd) {
  if (!::isatty(fd)) return false;
  // Saving once keeps a repeated call from recording raw modes as the ones to return to.
  if (g_fd < 0) {
    if (::tcgetattr(fd, &g_saved) != 0) return false;
    g_fd = fd;
    install_handlers();
  }
  return apply_raw();
}

void restore_terminal() {
  if (!g_raw || g_fd < 0) return;
  if (g_reset_len > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_reset, g_reset_len);
    (void)ignored;
  }
  ::tcsetattr(g_fd, TCSANOW, &g_saved);
  // Cleared last: a fatal signal during the steps above repeats them.
  g_raw = 0;
}

void resume_raw_mode() {
  if (g_fd >= 0 && !g_raw) apply_raw();
}

void set_terminal_reset_text(std::string_view text) {
  g_reset_len = 0;
  // 63 bytes fit whole; 70 are cut to 63.
  std::size_t n = text.size() < sizeof g_reset ? text.size() : sizeof g_reset - 1;
  std::memcpy(g_reset, text.data(), n);
  g_reset_len = n;
}

}  // namespace kv::platform
