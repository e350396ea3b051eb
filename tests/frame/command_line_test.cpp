// The one command-line reader: GNU conventions, the help and the version.
#include "frame/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::platform {
namespace {

// The fourth text is the job's number, which --version adds at the end; null, as here, adds
// nothing.
constexpr ProgramTexts kTexts{"kvtool", "[OPTION]... FILE", "Does a thing to FILE.\n", nullptr};
// A 0 in place of the letter means there is only the long form, and a null value name makes the
// option a plain switch that refuses a value.
constexpr OptionSpec kOptions[] = {
    {"data-dir", 'd', "DIR", "the data directory"},
    {"force", 0, nullptr, "write over"},
    {"fault", 0, "NAME", "a fault (repeatable)"},
};

struct Read {
  CommandLine line;
  std::string out, err;
};

// Reads one argument list with the options above and keeps what went to each stream. The texts are
// fetched after the reader has run, since the streams are still empty before that.
Read read(const std::vector<std::string>& args, const ProgramTexts& texts = kTexts) {
  std::ostringstream out, err;
  Read r{read_command_line(args, texts, kOptions, out, err), {}, {}};
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Six spellings of one command line must give the same value and the same operand. --data works as
// a short form because no other option here begins with it.
TEST(CommandLine, ValuesInEveryGnuFormAndOperandsAnywhere) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--data-dir=/d", "FILE"},
           {"--data-dir", "/d", "FILE"},
           {"-d", "/d", "FILE"},
           {"-d/d", "FILE"},
           {"FILE", "--data-dir", "/d"},
           {"--data=/d", "FILE"},  // a unique abbreviation
       }) {
    const Read r = read(args);
    ASSERT_FALSE(r.line.exit_status) << args[0] << ": " << r.err;
    EXPECT_EQ(r.line.value("data-dir"), "/d") << args[0];
    EXPECT_EQ(r.line.operands, std::vector<std::string>{"FILE"}) << args[0];
    EXPECT_FALSE(r.line.has("force"));
  }
  // The "--" ends the options and is dropped itself. The --data-dir behind it is therefore an
  // operand, and asking for that option's value gives the fallback.
  const Read r = read({"--fault", "a", "x", "--force", "--fault=b", "--", "--data-dir", "-"});
  ASSERT_FALSE(r.line.exit_status) << r.err;
  EXPECT_TRUE(r.line.has("force"));
  EXPECT_EQ(r.line.values("fault"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.line.value("fault"), "b") << "the last one given";
  EXPECT_EQ(r.line.operands, (std::vector<std::string>{"x", "--data-dir", "-"})) << "after -- all are operands";
  EXPECT_EQ(r.line.value("data-dir", "fallback"), "fallback");
  // Options after an operand count even where POSIX order is asked for.
  ::setenv("POSIXLY_CORRECT", "1", 1);
  // With this variable set, GNU getopt by itself stops at the first operand and would leave
  // --force among the operands. The variable belongs to the whole process, so it is removed before
  // later tests run.
  const Read posix = read({"FILE", "--force"});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_TRUE(posix.line.has("force"));
  EXPECT_EQ(posix.line.operands, std::vector<std::string>{"FILE"});
}

// The message gives an option's long name even if its letter was typed, so -d is reported as
// --data-dir, and it drops a value given to an unknown option. Nothing goes to standard output, so
// a pipeline never takes the error for data.
TEST(CommandLine, UsageErrorsNameTheOptionAndGiveTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"--bogus"}, "kvtool: unknown option '--bogus'\n"},
           Case{{"FILE", "--bogus=3"}, "kvtool: unknown option '--bogus'\n"},
           Case{{"-x"}, "kvtool: unknown option '-x'\n"},
           Case{{"--data-dir"}, "kvtool: option '--data-dir' needs a value\n"},
           Case{{"-d"}, "kvtool: option '--data-dir' needs a value\n"},
           Case{{"--force=yes"}, "kvtool: option '--force' takes no value\n"},
       }) {
    const Read r = read(c.args);
    EXPECT_EQ(r.line.exit_status, 2) << c.args[0];
    EXPECT_EQ(r.err,
              std::string(c.message) + "Usage: kvtool [OPTION]... FILE\nTry 'kvtool --help' for more information.\n")
        << c.args[0];
    EXPECT_EQ(r.out, "");
  }
  std::ostringstream err;
  // Programs can report their own usage faults with the same three lines and status.
  EXPECT_EQ(usage_error(kTexts, "no file named", err), 2);
  EXPECT_EQ(err.str(),
            "kvtool: no file named\nUsage: kvtool [OPTION]... FILE\nTry 'kvtool --help' for more information.\n");
}

TEST(CommandLine, HelpAnywhereAndTheSuiteVersion) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"FILE", "--force", "-h"}}) {
    const Read r = read(args);
    EXPECT_EQ(r.line.exit_status, 0) << args[0];
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(r.out.rfind("Usage: kvtool [OPTION]... FILE\nDoes a thing to FILE.\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  -d, --data-dir=DIR"), std::string::npos) << r.out;
    // An option without a letter is indented by six spaces, the width of "  -d, ", so that the
    // long names line up.
    EXPECT_NE(r.out.find("      --force "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  -h, --help"), std::string::npos) << r.out;
  }
  EXPECT_EQ(suite_version().rfind("kvsuite ", 0), 0u);
  EXPECT_EQ(read({"--version"}).out, "kvtool (" + suite_version() + ")\n");
  const ProgramTexts job{"kv0pncr3", "", "", "6.0:000"};
  EXPECT_EQ(read({"--version"}, job).out, "kv0pncr3 (" + suite_version() + ") job 6.0:000\n");
  // Read twice in one process: getopt starts afresh every time.
  EXPECT_EQ(read({"-d", "x"}).line.value("data-dir"), "x");
  EXPECT_EQ(read({"-d", "y"}).line.value("data-dir"), "y");
}

TEST(CommandLine, DirectoryPrefixWithOrWithoutTheSlash) {
  EXPECT_EQ(directory_prefix("data"), "data/");
  EXPECT_EQ(directory_prefix("data/"), "data/");
  EXPECT_EQ(directory_prefix("/"), "/");
  // Empty stays empty: a slash added here would turn names relative to the current directory into
  // names under the root.
  EXPECT_EQ(directory_prefix(""), "");
}

// Standard output and error sent to one log, as the night sends a store's
// chain: a message comes after what was printed before it, whatever mix of
// printf and the streams printed it.
TEST(StandardStreams, KeepTheirOrderInOneLog) {
  // mkstemp writes the final name into this array, so it cannot be a string constant.
  char name[] = "/tmp/kvstreams-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  // Only the child points its output at the log, which leaves the test runner's own output alone.
  // Both descriptors are copies of fd and share one file position, so neither overwrites the
  // other.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // With this buffer "one" stays in memory until something flushes it, so "two" or "three" could
    // overtake it if the streams did not take printf's text into account.
    std::setvbuf(stdout, nullptr, _IOFBF, 4096);  // as for a file: fully buffered
    std::printf("one\n");
    standard_output() << "two " << 2 << "\n";
    standard_error() << "three\n";
    std::printf("four\n");
    standard_output() << "five\x01\n" << std::flush;
    standard_error() << "six\n";
    // _exit flushes no stdio buffers, so whatever is still held must be written out first.
    std::fflush(nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  // Opened afresh by name, and only after the child has ended, so the whole log is read from its
  // start.
  std::ifstream in(name, std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  ::unlink(name);
  EXPECT_EQ(log.str(), "one\ntwo 2\nthree\nfour\nfive\x01\nsix\n");
}

}  // namespace
}  // namespace kv::platform
