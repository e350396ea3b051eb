// One night per installation: another night is refused at once, naming the
// night that runs; the same night started again waits and says so first.
#include "night/installation_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/locked_files.h"
#include "support/fake_env.h"

namespace kv::night {
namespace {

class InstallationLockTest : public ::testing::Test {
 protected:
  InstallationLock take(const LockHolder& me, double wait, std::vector<LockHolder>* told = nullptr) {
    return take_installation_lock(fake.files(), fake.clock, paths, me, wait, [&](const LockHolder& h) {
      if (told) told->push_back(h);
    });
  }
  testing::FakeEnv fake;
  std::vector<std::string> paths = installation_lock_paths(fake.dir() + "data", fake.path("KVBLOCK"));
  LockHolder tonight{"/srv/kv/night/20261230/", "2026-12-29 23:30:00", 4242};
};

TEST_F(InstallationLockTest, AnotherNightIsRefusedAtOnceAndTheSameNightWaits) {
  std::filesystem::create_directories(fake.path("data"));
  auto first = take(tonight, 0);
  ASSERT_EQ(first.held.size(), 2u);
  ASSERT_FALSE(first.refused_by);

  // Another night_dir, another poll date: the same installation.
  std::vector<LockHolder> told;
  auto other = take({"/srv/kv/other/20261231/", "2026-12-30 23:30:00", 4343}, 60, &told);
  EXPECT_TRUE(other.held.empty());
  ASSERT_TRUE(other.refused_by);
  EXPECT_EQ(other.refused_by->night, tonight.night);
  EXPECT_EQ(other.refused_by->process, 4242);
  EXPECT_EQ(other.refused_by->started, "2026-12-29 23:30:00");
  EXPECT_TRUE(told.empty());  // refused without waiting

  auto again = take({tonight.night, "2026-12-29 23:31:00", 4444}, 0.2, &told);
  EXPECT_TRUE(again.held.empty());
  EXPECT_TRUE(again.timed_out);
  ASSERT_EQ(told.size(), 1u);  // said once, before the wait
  EXPECT_EQ(told[0].process, 4242);

  first.held.clear();
  auto after = take({tonight.night, "2026-12-29 23:32:00", 4545}, 0.2);
  EXPECT_EQ(after.held.size(), 2u);
  EXPECT_EQ(parse_holder(fake.read_file("data/KVNIGHT.LCK.who"))->process, 4545);
}

TEST_F(InstallationLockTest, ANightLeavingTakesItsNotesAlongAndAHolderWithoutANoteIsGivenAMoment) {
  std::filesystem::create_directories(fake.path("data"));
  auto first = take(tonight, 0);
  leave_installation_lock(fake.files(), first, paths);
  EXPECT_TRUE(first.held.empty());
  EXPECT_FALSE(fake.has_file("data/KVNIGHT.LCK.who"));
  EXPECT_FALSE(fake.has_file("KVBLOCK.night.lck.who"));

  // Held, and its note not written yet: a night in its first instant.
  auto holder = platform::take_lock(paths[0], 0);
  const double before = fake.clock.monotonic();
  auto other = take({"/srv/kv/other/20261231/", "2026-12-30 23:30:00", 4343}, 60);
  EXPECT_TRUE(other.held.empty());
  ASSERT_TRUE(other.refused_by);
  EXPECT_EQ(other.refused_by->process, 0);
  EXPECT_NEAR(fake.clock.monotonic() - before, 2, 0.1);  // looked for the note, then gave up
}

TEST_F(InstallationLockTest, TheNoteReadsBack) {
  EXPECT_EQ(parse_holder(holder_text(tonight))->night, tonight.night);
  EXPECT_FALSE(parse_holder("night /x/\nprocess 12\n"));  // cut short
}

}  // namespace
}  // namespace kv::night
