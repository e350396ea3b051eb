// Writes that must reach the disk before a rename puts them in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/files.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

TEST(SyncedWrite, ReplacesTheContentAndTheDirectoryTakesTheRename) {
  testing::FakeEnv fake;
  auto& fs = fake.files();
  // The old content is longer than the new, so a write that failed to cut the file short would
  // leave a tail behind "new".
  fake.write_file("KVDINVO.005.HLD", "an older, longer hold file");
  fs.write_synced(fake.path("kvdinvo.005.hld"), "new");  // the suite's name finds it whatever the case
  EXPECT_EQ(fake.read_file("KVDINVO.005.HLD"), "new");
  fs.write_synced(fake.path("KVDHIST.005.HLD"), "");
  EXPECT_TRUE(fake.has_file("KVDHIST.005.HLD"));
  fs.rename(fake.path("KVDINVO.005.HLD"), fake.path("KVDINVO.005"));
  // It is given the renamed file's own path; the failing call below passes a file path in the same
  // way.
  fs.sync_directory(fake.path("KVDINVO.005"));
  EXPECT_EQ(fake.read_file("KVDINVO.005"), "new");
  EXPECT_NE(testing::error_number_of([&] { fs.write_synced(fake.path("no-such-dir/KVDINVO.HLD"), "x"); }), 0);
  EXPECT_NE(testing::error_number_of([&] { fs.sync_directory(fake.path("no-such-dir/KVDINVO.005")); }), 0);
}

TEST(SyncedWrite, SeveralFilesTogetherAreEachMadeAsOneWouldBe) {
  testing::FakeEnv fake;
  auto& fs = fake.files();
  fake.write_file("KVDPOS.005.HLD", "an older, longer hold file");
  // Long enough that a write stopping part of the way shows in the comparison of the whole
  // content.
  const std::string big(300000, 'i');
  fs.write_synced_together(
      {{fake.path("kvdpos.005.hld"), "pos"}, {fake.path("KVDINVO.005.HLD"), big}, {fake.path("KVDHIST.005.HLD"), ""}});
  EXPECT_EQ(fake.read_file("KVDPOS.005.HLD"), "pos");
  EXPECT_EQ(fake.read_file("KVDINVO.005.HLD"), big);
  EXPECT_TRUE(fake.has_file("KVDHIST.005.HLD"));
  // One bad path among several is enough to make the whole call fail, even when it is not the
  // first.
  EXPECT_NE(testing::error_number_of([&] {
              fs.write_synced_together({{fake.path("A.HLD"), "a"}, {fake.path("no-such-dir/B.HLD"), "b"}});
            }),
            0);
}

// Whatever was planted under a hold file's name is taken away, never
// written through, shared, kept with its owner's mode or waited on.
TEST(SyncedWrite, APlantedNameIsReplacedByAFileOfTheSuitesOwn) {
  testing::FakeEnv fake;
  auto& fs = fake.files();
  const std::string outside = fake.path("outside");
  struct Planting {
    const char* what;
    void (*plant)(const std::string& outside, const std::string& hold);
  };
  // Each planting would betray a write through it in its own way: changed content or a new file
  // outside, a link count of 2, a kept mode, or a test that hangs on the FIFO.
  const Planting plantings[] = {
      {"symbolic link",
       [](const std::string& o, const std::string& h) { ASSERT_EQ(::symlink(o.c_str(), h.c_str()), 0); }},
      {"dangling link",
       [](const std::string& o, const std::string& h) { ASSERT_EQ(::symlink((o + ".new").c_str(), h.c_str()), 0); }},
      {"hard link", [](const std::string& o, const std::string& h) { ASSERT_EQ(::link(o.c_str(), h.c_str()), 0); }},
      {"foreign file, mode 666",
       [](const std::string&, const std::string& h) {
         std::FILE* f = std::fopen(h.c_str(), "w");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
         // fopen creates with 0666 less the umask, which is 0644 here, so only chmod can give the
         // foreign mode that the check below tells apart.
         ASSERT_EQ(::chmod(h.c_str(), 0666), 0);
       }},
      {"FIFO", [](const std::string&, const std::string& h) { ASSERT_EQ(::mkfifo(h.c_str(), 0666), 0); }},
  };
  struct Write {
    const char* what;
    void (*write)(FileSystem& fs, const std::string& hold);
  };
  const Write writes[] = {
      {"one file", [](FileSystem& fs, const std::string& hold) { fs.write_synced(hold, "invoices"); }},
      {"files together",
       [](FileSystem& fs, const std::string& hold) {
         // The planted name comes second, after an ordinary one. The extra file is removed so that
         // each round starts with the same directory.
         fs.write_synced_together({{hold + ".2", "other"}, {hold, "invoices"}});
         std::filesystem::remove(hold + ".2");
       }},
  };
  // Fixes the mode expected of a new file: 0666 less 022 is 0644. The umask belongs to the whole
  // process, so it is put back after the loops.
  const mode_t mask = ::umask(022);
  for (const auto& w : writes) {
    for (const auto& p : plantings) {
      SCOPED_TRACE(std::string(p.what) + ", " + w.what);
      // Written afresh for each round, so that damage done in one round is not reported again in
      // the next.
      fake.write_file("outside", "not the suite's");
      const std::string hold = fake.path("KVDINVO.005.HLD");
      p.plant(outside, hold);
      w.write(fs, hold);
      struct stat st;
      // lstat looks at the name itself; stat would follow a link left in place and report the
      // regular file behind it.
      ASSERT_EQ(::lstat(hold.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_nlink, 1u);
      EXPECT_EQ(st.st_mode & 0777, 0644u);
      EXPECT_EQ(fake.read_file("KVDINVO.005.HLD"), "invoices");
      EXPECT_EQ(fake.read_file("outside"), "not the suite's");
      EXPECT_FALSE(std::filesystem::exists(outside + ".new"));
      // symlink, link and mkfifo fail on a name that exists, so the hold file must go before the
      // next planting.
      std::filesystem::remove(hold);
    }
  }
  ::umask(mask);
}

}  // namespace
}  // namespace kv::platform
