// The system log's lines go to KV_SYSLOG's file when it is set: a test run
// reads them there and leaves the machine's own log alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/diagnostics.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

TEST(SystemDiagnostics, KvSyslogTakesTheLinesWithTheirPriority) {
  testing::FakeEnv fake;
  const char* before = std::getenv("KV_SYSLOG");
  const std::string kept = before ? before : "";
  ::setenv("KV_SYSLOG", fake.path("syslog.txt").c_str(), 1);
  {
    auto diagnostics = make_system_diagnostics("kv0dque");
    diagnostics->failure("night 19880104 store 2: not finished");
    diagnostics->notice("night 19880104 store 1: finished");
  }
  if (before)
    ::setenv("KV_SYSLOG", kept.c_str(), 1);
  else
    ::unsetenv("KV_SYSLOG");
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(fake.read_file("syslog.txt"), "err kv0dque[" + pid + "]: night 19880104 store 2: not finished\n" +
                                              "notice kv0dque[" + pid + "]: night 19880104 store 1: finished\n");
}

}  // namespace
}  // namespace kv::platform
