// The night's settings file as kv0dque meets it: something that is not a
// text file in its place is one line and exit status 2, at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/fake_env.h"
#include "support/run_process.h"

namespace kv {
namespace {

using ::testing::HasSubstr;

TEST(NightSettingsFile, ThatIsNoTextFileIsOneLineAndStatusTwo) {
  testing::FakeEnv fake;
  std::filesystem::create_directory(fake.path("adirectory"));
  ASSERT_EQ(::mkfifo(fake.path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string config;
    std::string says;
  };
  const std::vector<Case> cases = {
      {fake.path("missing.conf"), "no night settings file " + fake.path("missing.conf")},
      {"/dev/zero", "/dev/zero is not a night settings file: give --config a text file"},
      {fake.path("adirectory"), "adirectory is not a night settings file"},
      {fake.path("fifo"), "fifo is not a night settings file"},  // never opened, so never waited on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    const auto night = testing::run_process({testing::bin_path("kv0dque"), "night", "--config", c.config}, fake.dir(),
                                            {}, 20);
    EXPECT_EQ(night.status, 2);
    EXPECT_EQ(night.out, "");
    EXPECT_EQ(std::count(night.err.begin(), night.err.end(), '\n'), 1) << night.err;
    EXPECT_THAT(night.err, HasSubstr(c.says));
  }
}

}  // namespace
}  // namespace kv
