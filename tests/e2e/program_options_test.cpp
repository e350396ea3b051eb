// Every program reads its command line the same way: -h and --help
// anywhere, one --version for the suite, unknown options named with status
// 2, and a job started without options does its job.
#include <gtest/gtest.h>
#include <unistd.h>

#include "frame/command_line.h"
#include "support/run_process.h"

namespace kv {
namespace {

using testing::bin_path;
using testing::run_process;

struct Program {
  const char* name;
  const char* job_tag;  // nullptr: none
};

constexpr Program kPrograms[] = {
    {"kv0000", nullptr},     {"kv0vp", nullptr},      {"kv0dque", nullptr},    {"kv0rque", nullptr},
    {"kv0pncr3", "6.0:000"}, {"kv0dncr3", "6.0:031"}, {"kv0fin4", "6.0:002"},  {"kvblock", nullptr},
    {"kvdump", nullptr},     {"kvcalendar", nullptr}, {"kvfinsetup", nullptr}, {"kvpollset", nullptr},
    {"kvstoreday", nullptr}, {"regsim", nullptr},     {"kv0door", "4.0:000"},  {"kv0close", "6.0:001"},
    {"kvintdef", nullptr},   {"kv0int", "6.0:00"},
};

TEST(ProgramOptions, EveryProgramFollowsTheSameConventions) {
  const std::string suite = platform::suite_version();
  for (const Program& p : kPrograms) {
    const std::string path = bin_path(p.name);
    if (::access(path.c_str(), X_OK) != 0) continue;  // not built in this tree
    const auto version = run_process({path, "--version"}, "/tmp");
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_EQ(version.out,
              std::string(p.name) + " (" + suite + ")" + (p.job_tag ? std::string(" job ") + p.job_tag : "") + "\n");
    for (const char* help : {"-h", "--help"}) {
      const auto r = run_process({path, help}, "/tmp", {{"KV_BLOCK", "/nonexistent/KVBLOCK"}});
      EXPECT_EQ(r.status, 0) << p.name << " " << help;
      EXPECT_EQ(r.out.rfind(std::string("Usage: ") + p.name, 0), 0u) << p.name << " " << help << ": " << r.out;
    }
    const auto bogus = run_process({path, "--bogus=1"}, "/tmp", {{"KV_BLOCK", "/nonexistent/KVBLOCK"}});
    EXPECT_EQ(bogus.status, 2) << p.name;
    EXPECT_EQ(bogus.out, "") << p.name;
    EXPECT_EQ(bogus.err.rfind(std::string(p.name) + ": unknown option '--bogus'\n", 0), 0u)
        << p.name << ": " << bogus.err;
  }
}

TEST(ProgramOptions, HelpAfterAnotherArgumentAndAJobWithoutOptions) {
  const auto late = run_process({bin_path("kvdump"), "KVDPOS.005", "--help"}, "/tmp");
  EXPECT_EQ(late.status, 0);
  EXPECT_EQ(late.out.rfind("Usage: kvdump", 0), 0u) << late.out;
  const auto argument = run_process({bin_path("kv0000"), "extra"}, "/tmp");
  EXPECT_EQ(argument.status, 2);
  EXPECT_EQ(argument.out, "");
  // Without options the menu stand-in runs: it shows where the suite stopped.
  const auto plain = run_process({bin_path("kv0000")}, "/tmp", {{"KV_BLOCK", "/nonexistent/KVBLOCK"}, {"KV_KEYS", ""}});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("KV0000 - back office menu"), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace kv
