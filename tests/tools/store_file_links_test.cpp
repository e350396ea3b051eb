// The set-up tools hold store files to the jobs' rule: a store file is a
// plain file in the data directory. A symbolic link in its place is
// refused, and the file it points to, outside the data directory, is left
// as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "support/fake_env.h"
#include "tools/kvcalendar.h"
#include "tools/kvfinsetup.h"
#include "tools/kvintdef.h"
#include "tools/kvpollset.h"

namespace kv::tools {
namespace {

TEST(StoreFileLinks, EveryToolRefusesALinkedStoreFileAndLeavesItsTarget) {
  testing::FakeEnv fake;
  std::filesystem::create_directory(fake.path("data"));
  std::filesystem::create_directory(fake.path("elsewhere"));
  fake.write_file("totals.txt", "total 1 hourly \"LABOUR HRS\" value=\"D5\"\n");
  fake.write_file("setup.txt", "field 1 \"NET SALES\" os=Y\n");
  const std::string data = fake.path("data/");
  using Tool = std::function<int(std::ostream&, std::ostream&)>;
  struct Case {
    const char* file;  // in the data directory
    Tool run;
  };
  auto& fs = fake.files();
  const std::vector<Case> cases = {
      {"KVDINTRN.005",
       [&](auto& out, auto& err) {
         return run_kvintdef(fs, {"--data-dir", data, "--ext", "005", fake.path("totals.txt")}, out, err);
       }},
      {"KVDDFINB.005",
       [&](auto& out, auto& err) {
         return run_kvfinsetup(fs, {"--data-dir", data, "--ext", "005", fake.path("setup.txt")}, out, err);
       }},
      {"KVD055.005",
       [&](auto& out, auto& err) { return run_kvpollset(fs, {"--data-dir", data, "--ext", "005", "16"}, out, err); }},
      {"KVDFIN.005",
       [&](auto& out, auto& err) {
         return run_kvcalendar(fs, {"--start", "1988-01-01", "--replace", data + "KVDFIN.005"}, out, err);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string outside = std::string("elsewhere/") + c.file;
    fake.write_file(outside, "outside");
    ASSERT_EQ(::symlink(fake.path(outside).c_str(), (data + c.file).c_str()), 0);
    std::ostringstream out, err;
    EXPECT_EQ(c.run(out, err), 1) << out.str();
    EXPECT_NE(err.str().find(std::string(c.file) + " is a symbolic link: a store file must be a plain file"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(fake.read_file(outside), "outside");
    EXPECT_TRUE(std::filesystem::is_symlink(data + c.file));
  }
}

}  // namespace
}  // namespace kv::tools
