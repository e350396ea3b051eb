// What a person sees of a night: on a terminal (a pseudo-terminal here) the
// status drawn in place, whose last frame names every store's end; under
// cron (standard output a file) one plain line per event; and --status.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "night_installation.h"
#include "support/background_process.h"
#include "support/fake_env.h"
#include "support/run_process.h"

namespace kv {
namespace {

using testing::bin_path;
using ::testing::HasSubstr;
using testing::Installation;

struct PtyRun {
  int status = -1;
  std::string shown;  // everything written to the terminal
};

// Runs argv in `cwd` with its standard output and error on a new
// pseudo-terminal, reading it until the program ends (or `timeout` s).
PtyRun run_on_terminal(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::map<std::string, std::string>& env, double timeout) {
  PtyRun run;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the terminal's last writer has gone
    run.shown.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class NightProgressProcess : public testing::RealNightTest {};

TEST_F(NightProgressProcess, OnATerminalTheStatusIsDrawnInPlaceAndItsLastFrameNamesEveryStoresEnd) {
  Installation site(fake.path("site/"));
  for (int store = 1; store <= 2; ++store) site.add_store(store);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  testing::RegsimServer dead(fake.dir(), "line2", register_options({"--fault", "drop-after-blocks=1"}));
  ASSERT_FALSE(line.port().empty());
  site.write_settings({line.url(), dead.url()}, "store_lines = 1:1 2:2\n");

  const auto run = run_on_terminal(site.argv(), site.root(), site.env(), 280);
  EXPECT_EQ(run.status, 1) << run.shown;
  // Drawn again in place: the cursor goes up over the frame and clears it.
  EXPECT_THAT(run.shown, HasSubstr("\x1b[J"));
  EXPECT_THAT(run.shown, HasSubstr("line 1: store 1 call 1"));
  EXPECT_THAT(run.shown, HasSubstr("so far"));
  const auto last_frame_at = run.shown.rfind("\x1b[J");
  ASSERT_NE(last_frame_at, std::string::npos);
  const std::string last = run.shown.substr(last_frame_at);
  EXPECT_THAT(last, HasSubstr("2 of 2 stores done (1 finished)"));
  EXPECT_THAT(last, HasSubstr("store 1: finished"));
  EXPECT_THAT(last, HasSubstr("store 2: not finished: poll failed"));
  // The summary follows, and the state log's lines are not shown on a terminal.
  EXPECT_THAT(last, HasSubstr("Night of 01-04-1988, trading day 01-03-1988: 2 stores, 1 finished, 1 not finished"));
  EXPECT_THAT(run.shown, ::testing::Not(HasSubstr("KV0PNCR3 call 1 started on line 1")));

  // --status: where the night stands, from its state log.
  const auto status = testing::run_process(
      {bin_path("kv0dque"), "night", "--config", site.root() + "night.conf", "--status"}, site.root(), site.env());
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_THAT(status.out, HasSubstr("Night of 01-04-1988"));
  EXPECT_THAT(status.out, HasSubstr("): finished (1 of 2 stores finished)\n"));
  EXPECT_THAT(status.out, HasSubstr("  store 1: finished, "));
  EXPECT_THAT(status.out, HasSubstr("  store 2: not finished, "));
}

TEST_F(NightProgressProcess, UnderCronEveryEventIsOnePlainLine) {
  Installation site(fake.path("site/"));
  for (int store = 1; store <= 2; ++store) site.add_store(store);
  testing::RegsimServer line(fake.dir(), "line1", register_options());
  site.write_settings({line.url()});
  const auto result = site.run_night();  // standard output a file, as cron gives it
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
  // The first line comes before any step, then a line per step and store.
  EXPECT_THAT(result.out.substr(0, result.out.find('\n')), HasSubstr(" night started: trading day 01-03-1988, stores 1 2, 1 line"));
  EXPECT_THAT(result.out, HasSubstr(" store 1 KV0PNCR3 call 1 started on line 1\n"));
  EXPECT_THAT(result.out, HasSubstr(" store 1 finished (1 of 2 stores done)\n"));
  EXPECT_THAT(result.out, HasSubstr(" store 2 finished (2 of 2 stores done)\n"));
  EXPECT_EQ(result.err.find("kv0dque: the night"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kv
