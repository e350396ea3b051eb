/*
 * Checks the command line parser option by option, then runs the built program as a child process.
 * The parser tests need no process or socket: they compare the returned action, options and
 * message. The process test learns the child's port from the port file, connects and closes once
 * as a client, and expects --once to end the child with status 0. The child's standard output goes
 * to a file, which is read only after the child has ended.
 */
#include "regsim/regsim_app.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/serial/serial_io.h"
#include "platform/serial/serial_rfc2217.h"

namespace kv::regsim {
namespace {

using Action = RegsimCommand::Action;

// The arguments are the options alone, without a program name in front.
RegsimCommand parse(std::vector<std::string> args) { return parse_regsim_command_line(args); }

TEST(RegsimCommandLine, Defaults) {
  const RegsimCommand c = parse({});
  EXPECT_EQ(c.action, Action::Serve);
  EXPECT_EQ(c.options.listen_host, "127.0.0.1");
  // Port 0 lets the system pick a free port, which is why the program test below has to read the
  // port back from a file.
  EXPECT_EQ(c.options.listen_port, 0);
  EXPECT_EQ(c.options.mode, LineMode::Modem);
  EXPECT_TRUE(c.options.echo);
  EXPECT_EQ(c.options.scale, 1.0);
  EXPECT_FALSE(c.options.once);
  EXPECT_TRUE(c.options.faults.empty());
}

TEST(RegsimCommandLine, EveryOption) {
  // Mixes "--name value" with "--name=value". --fault may be repeated and may hold a
  // comma-separated list; all of them gather in one map, and a fault without "=" gets an empty
  // value.
  const RegsimCommand c =
      parse({"--listen", "127.0.0.2:7000", "--port-file=/tmp/p", "--mode", "direct", "--echo", "off", "--scale", "100",
             "--dial-seconds", "0.5", "--tables", "day.txt", "--fault", "checksum-block=3,no-end-reply",
             "--fault=silence", "--fault", "error-block=2", "--once"});
  ASSERT_EQ(c.action, Action::Serve) << c.message;
  const RegsimOptions& o = c.options;
  EXPECT_EQ(o.listen_host, "127.0.0.2");
  EXPECT_EQ(o.listen_port, 7000);
  EXPECT_EQ(o.port_file, "/tmp/p");
  EXPECT_EQ(o.mode, LineMode::Direct);
  EXPECT_FALSE(o.echo);
  EXPECT_EQ(o.scale, 100.0);
  EXPECT_EQ(o.dial_seconds, 0.5);
  EXPECT_EQ(o.tables, "day.txt");
  EXPECT_TRUE(o.once);
  EXPECT_EQ(o.faults, (std::map<std::string, std::string>{
                          {"checksum-block", "3"}, {"no-end-reply", ""}, {"silence", ""}, {"error-block", "2"}}));
  EXPECT_EQ(o.fault_number("checksum-block", 0), 3);
  // The second argument is the result for a fault that was not given, the third for one given
  // without a number: no-end-reply is present but empty, so 7, while "absent" yields -1.
  EXPECT_EQ(o.fault_number("no-end-reply", 0, 7), 7);
  EXPECT_EQ(o.fault_number("absent", -1), -1);
  EXPECT_EQ(o.fault_text("error-block"), "2");
  // A number alone is taken as the port; compare "x" below, which is refused.
  EXPECT_EQ(parse({"--listen", "2217"}).options.listen_port, 2217);
}

TEST(RegsimCommandLine, HelpVersionAndErrors) {
  EXPECT_EQ(parse({"--help"}).action, Action::Help);
  EXPECT_EQ(parse({"--version"}).action, Action::Version);
  // Each entry is a whole command line. --tables stands alone to check a missing value, and 99999
  // lies beyond the highest port, 65535.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"--mode", "fax"},
                                                               {"--echo", "maybe"},
                                                               {"--scale", "0"},
                                                               {"--scale", "fast"},
                                                               {"--listen", "127.0.0.1:99999"},
                                                               {"--listen", "x"},
                                                               {"--dial-seconds", "-1"},
                                                               {"--tables"},
                                                               {"--bogus"}}) {
    const RegsimCommand c = parse(bad);
    EXPECT_EQ(c.action, Action::Error) << bad[0];
    EXPECT_FALSE(c.message.empty());
  }
}

// The installed program: prints where it listens, writes the port file,
// serves one connection with --once and ends.
TEST(RegsimProgram, ListensServesOnceAndEnds) {
  const std::string program = std::string(KV_BIN_DIR) + "/regsim";
  if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "regsim not built";
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dir_template[] = "/tmp/kv_regsim_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string port_file = dir + "/port";
  const std::string out_file = dir + "/out";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opens the file as descriptor 1 in the child only; the test's own output stays where it was.
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {program, "--mode", "direct", "--scale", "50", "--once", "--port-file", port_file};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn. The list
  // has to end in a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::string port;
  // Waits up to about 2 seconds (200 times 10 ms). The file is opened afresh each turn, since it
  // may not exist yet; a failed or empty read leaves port empty and the loop goes on.
  for (int i = 0; i < 200 && port.empty(); ++i) {
    std::ifstream in(port_file);
    std::getline(in, port);
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(port.empty());
  {
    // The inner block ends the connection before the wait below, as --once lets the program end
    // only after its client has gone.
    auto line = platform::open_rfc2217_port(platform::Rfc2217Address{"127.0.0.1", port});
    EXPECT_TRUE(line->carrier());
    line->close();
  }
  int status = 0;
  // waitpid gives 0 while the child runs, so this allows about 3 seconds. Once it has returned the
  // pid the child is reaped, and the call after the loop gives -1 instead of 0, which keeps the
  // kill for a child still running.
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "regsim --once did not end";
  }
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream out(out_file);
  std::string first;
  std::getline(out, first);
  EXPECT_EQ(first, "regsim: listening on 127.0.0.1:" + port);
  // The files go first because rmdir removes only an empty directory.
  std::remove(port_file.c_str());
  std::remove(out_file.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace kv::regsim
