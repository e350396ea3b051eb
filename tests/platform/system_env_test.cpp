// The real Env as the environment variables set it up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/env.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

// Sets variables for one test and puts the old values back.
class EnvVars {
 public:
  void set(const char* name, const char* value) {
    // The old value has to be recorded before the change: afterwards getenv would return the
    // test's own value and the destructor would restore that.
    remember(name);
    // A null value removes the variable, while "" leaves it set but empty; the tests need both
    // states.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVars() {
    for (auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  void remember(const char* name) {
    // Only the first change of a name is recorded. A variable set several times in one test, as
    // KV_NOW is, goes back to its value from before the test and not to one in between.
    for (auto& s : saved_)
      if (s.first == name) return;
    const char* old = std::getenv(name);
    // The text is copied, because the pointer from getenv need not survive a later setenv. An
    // empty optional means the variable was unset, which differs from set to "".
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SystemEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings in the developer's own shell must not reach the defaults test, so each one is
    // removed before a SystemEnv is built.
    for (const char* name :
         {"KV_BLOCK", "KV_NOW", "KV_SCREEN_DUMP", "KV_PRINTER", "KV_COM1", "KV_COM2", "KV_ACCESS_CODE"})
      vars.set(name, nullptr);
    vars.set("KV_KEYS", "");  // never the test's terminal
    // The screen goes to standard output: keep a developer's terminal clean.
    std::fflush(stdout);
    // The real standard output is kept as a second descriptor, since dup2 below closes the
    // original. TearDown puts it back.
    saved_stdout_ = ::dup(STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  void TearDown() override {
    ::dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
  }
  int saved_stdout_ = -1;
  EnvVars vars;
  testing::FakeEnv fake;
};

TEST_F(SystemEnvTest, DefaultsWhenNothingIsSet) {
  SystemEnv system(make_system_serial_ports);
  Env& env = system.env();
  EXPECT_EQ(env.block_path, "KVBLOCK");
  EXPECT_EQ(env.access_code, "4817302651");
  EXPECT_FALSE(env.pass_clock);
  ASSERT_TRUE(env.fs && env.clock && env.screen && env.keyboard && env.printer && env.speaker && env.launcher &&
              env.serial);
  EXPECT_TRUE(env.keyboard->exhausted());
  EXPECT_EQ(env.keyboard->remaining_script(), "");
  // Serial ports exist only when a factory is passed to the constructor, as
  // make_system_serial_ports is above.
  EXPECT_FALSE(SystemEnv().env().serial) << "a program that drives no line has no serial ports";
}

TEST_F(SystemEnvTest, TakesEverySettingFromTheEnvironment) {
  vars.set("KV_BLOCK", fake.path("block").c_str());
  vars.set("KV_NOW", "1988-01-04 10:00:00.500");
  vars.set("KV_KEYS", "y{ENTER}");
  vars.set("KV_SCREEN_DUMP", fake.path("dump").c_str());
  vars.set("KV_PRINTER", fake.path("printer").c_str());
  vars.set("KV_ACCESS_CODE", "1234567890");
  SystemEnv system;
  Env& env = system.env();
  EXPECT_EQ(env.block_path, fake.path("block"));
  EXPECT_EQ(env.access_code, "1234567890");
  EXPECT_TRUE(env.pass_clock);
  EXPECT_EQ(date_text(env.clock->now()), "01-04-1988");
  // Comparing the first five characters, hours and minutes, keeps the seconds out of the check.
  EXPECT_EQ(time_text(env.clock->now()).substr(0, 5), "10:00");
  EXPECT_EQ(env.keyboard->poll(), "y");
  // One poll takes one key from the script, so "y" is gone and the named key is left unread.
  EXPECT_EQ(env.keyboard->remaining_script(), "{ENTER}");
  env.printer->write("p\r\n");
  EXPECT_EQ(fake.read_file("printer"), "p\r\n");
  env.screen->print("shown");
  env.screen->dump();
  EXPECT_EQ(fake.read_file("dump").substr(0, 6), "shown\n");
}

TEST_F(SystemEnvTest, MalformedClockOrKeysStopTheProgram) {
  vars.set("KV_NOW", "04.01.1988 10:00");
  EXPECT_THROW(SystemEnv{}, std::invalid_argument);
  // KV_NOW is removed first; otherwise the second throw could still come from the clock and prove
  // nothing about the keys.
  vars.set("KV_NOW", nullptr);
  vars.set("KV_KEYS", "{NOSUCHKEY}");
  EXPECT_THROW(SystemEnv{}, std::invalid_argument);
}

TEST_F(SystemEnvTest, EmptyValuesCountAsUnset) {
  vars.set("KV_BLOCK", "");
  vars.set("KV_NOW", "");
  SystemEnv system;
  EXPECT_EQ(system.env().block_path, "KVBLOCK");
  EXPECT_FALSE(system.env().pass_clock);
}

}  // namespace
}  // namespace kv::platform
