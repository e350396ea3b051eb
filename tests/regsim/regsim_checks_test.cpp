// What the simulator checks before it listens, and its answer to a client
// that asks for the modem lines (pySerial's poll_modem).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "regsim/regsim_app.h"

namespace kv::regsim {
namespace {

std::string program() { return std::string(KV_BIN_DIR) + "/regsim"; }

struct Ran {
  // The exit status, or -1 if the program did not exit normally.
  int status;
  std::string out;
};

// Runs the program through the shell with standard error joined to the
// output.
Ran run(const std::string& args) {
  // Standard input is empty so that the program can't wait on the terminal of whoever runs the
  // tests.
  FILE* p = ::popen((program() + " " + args + " 2>&1 </dev/null").c_str(), "r");
  Ran ran{-1, {}};
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) ran.out += buf;
  const int status = ::pclose(p);
  // A death by signal becomes -1, which no exit status can equal, so it never passes for the
  // expected 2.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

TEST(RegsimSetup, TablesAndFaultsAreCheckedBeforeListening) {
  const std::string dir = (std::filesystem::temp_directory_path() / "kv_regsim_checks").string();
  // The directory has a fixed name; one left by an earlier run is accepted and its day.txt is
  // overwritten.
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/day.txt") << "[register]\nreset counter = 1\n";
  struct Case {
    std::vector<std::pair<std::string, std::string>> faults;
    std::string tables;
    const char* wanted;  // in the message; nullptr: fine
  };
  // The first three cases pass: tables may be a file, a directory or not given at all. The failing
  // ones each have one thing wrong: a misspelled name, "16" where corrupt wants more parts as in
  // "16:2", a value that is no number, and a path that does not exist.
  for (const Case& c : {
           Case{{{"silence", ""}, {"corrupt", "16:2+17:1"}, {"block-bytes", "64"}}, dir + "/day.txt", nullptr},
           Case{{}, dir, nullptr},
           Case{{{"noise", "7:10"}, {"silence-after-blocks", "3:5"}}, "", nullptr},
           Case{{{"silense", ""}}, "", "unknown fault 'silense'"},
           Case{{{"corrupt", "16"}}, "", "wrong number of arguments"},
           Case{{{"error-block", "x"}}, "", "is not a number"},
           Case{{}, "/nonexist", "--tables /nonexist: no such file or directory"},
       }) {
    RegsimOptions o;
    // Fills the options directly, past the command line parser, so that only the setup check can
    // object.
    for (const auto& [name, value] : c.faults) o.faults[name] = value;
    o.tables = c.tables;
    // The result is empty when all is well and otherwise holds the message.
    const auto wrong = regsim_setup_error(o);
    if (!c.wanted) {
      EXPECT_FALSE(wrong) << *wrong;
    } else {
      // Has to be an ASSERT: the next line dereferences the message.
      ASSERT_TRUE(wrong) << c.wanted;
      EXPECT_NE(wrong->find(c.wanted), std::string::npos) << *wrong;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(RegsimSetup, TheProgramRefusesBadTablesAndFaultsWithStatusTwoWithoutListening) {
  if (::access(program().c_str(), X_OK) != 0) GTEST_SKIP() << "regsim not built";
  for (const char* args :
       {"--tables /nonexist", "--fault silense", "--fault=corrupt=16", "--mode direct --fault x,y"}) {
    const Ran ran = run(args);
    EXPECT_EQ(ran.status, 2) << args;
    EXPECT_EQ(ran.out.find("listening"), std::string::npos) << args << ": " << ran.out;
    // rfind with position 0 matches only at the very start. As both output streams are joined,
    // this also shows that nothing was printed ahead of the message.
    EXPECT_EQ(ran.out.rfind("regsim: ", 0), 0u) << ran.out;
  }
  const Ran misspelled = run("--fault silense");
  EXPECT_NE(misspelled.out.find("'silense'"), std::string::npos) << misspelled.out;
}

// A Python that has pySerial (the system's: a user's own may lack it).
std::string python_with_pyserial() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string probe = std::string(python) + " -c 'import serial.rfc2217' >/dev/null 2>&1";
    // The shell's status is 0 only if the interpreter exists and the import worked, so one probe
    // covers both.
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

TEST(RegsimModemState, APySerialModemLineReadIsAnsweredAtOnce) {
  if (::access(program().c_str(), X_OK) != 0) GTEST_SKIP() << "regsim not built";
  const std::string python = python_with_pyserial();
  if (python.empty()) GTEST_SKIP() << "python3-serial is not installed";
  char dir_template[] = "/tmp/kv_regsim_modem_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string port_file = dir + "/port";
  // popen serves here to run the server beside the test. Its output is thrown away, so the port
  // can be learned only from the port file.
  FILE* server =
      ::popen((program() + " --mode direct --once --port-file " + port_file + " >/dev/null 2>&1").c_str(), "r");
  ASSERT_NE(server, nullptr);
  std::string port;
  // Up to about 3 seconds for the port file to appear with a line in it.
  for (int i = 0; i < 300 && port.empty(); ++i) {
    std::ifstream in(port_file);
    std::getline(in, port);
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(port.empty());
  FILE* client = ::popen(
      (python + " " KV_SOURCE_DIR "/tests/regsim/modem_state_pyserial_client.py " + port + " 2>&1").c_str(), "r");
  ASSERT_NE(client, nullptr);
  std::vector<std::string> reads;
  char buf[256];
  while (std::fgets(buf, sizeof buf, client)) reads.emplace_back(buf);
  // The client is waited for first. With --once the server ends after that connection, so the
  // pclose that follows has an end to wait for.
  EXPECT_EQ(::pclose(client), 0);
  ::pclose(server);
  std::filesystem::remove_all(dir);
  // The client should print one line per read, three in all. Its standard error is joined in, so
  // if Python fails the first line printed may already tell why.
  ASSERT_EQ(reads.size(), 3u) << (reads.empty() ? "" : reads[0]);
  for (const std::string& r : reads) {
    int cd = -1;
    double seconds = 99;
    // Both numbers must convert, as in "cd 1 0.002": the carrier, then the seconds the read took.
    ASSERT_EQ(std::sscanf(r.c_str(), "cd %d %lf", &cd, &seconds), 2) << r;
    EXPECT_EQ(cd, 1) << "a direct line has carrier";
    EXPECT_LT(seconds, 1.0) << "the modem-state query waited for pySerial's time-out: " << r;
  }
}

}  // namespace
}  // namespace kv::regsim
