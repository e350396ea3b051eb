// Writes that must reach the disk before a rename puts them in place.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

TEST(SyncedWrite, ReplacesTheContentAndTheDirectoryTakesTheRename) {
  testing::FakeEnv fake;
  auto& fs = fake.files();
  fake.write_file("KVDINVO.005.HLD", "an older, longer hold file");
  fs.write_synced(fake.path("kvdinvo.005.hld"), "new");  // the suite's name finds it whatever the case
  EXPECT_EQ(fake.read_file("KVDINVO.005.HLD"), "new");
  fs.write_synced(fake.path("KVDHIST.005.HLD"), "");
  EXPECT_TRUE(fake.has_file("KVDHIST.005.HLD"));
  fs.rename(fake.path("KVDINVO.005.HLD"), fake.path("KVDINVO.005"));
  fs.sync_directory(fake.path("KVDINVO.005"));
  EXPECT_EQ(fake.read_file("KVDINVO.005"), "new");
  EXPECT_NE(testing::error_number_of([&] { fs.write_synced(fake.path("no-such-dir/KVDINVO.HLD"), "x"); }), 0);
  EXPECT_NE(testing::error_number_of([&] { fs.sync_directory(fake.path("no-such-dir/KVDINVO.005")); }), 0);
}

}  // namespace
}  // namespace kv::platform
