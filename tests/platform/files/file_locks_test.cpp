// The store's lock file: one holder at a time, and the file says who it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/locks.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

TEST(FileLocks, TheHolderSaysWhoItIsAndTheNextOneFindsItTaken) {
  testing::FakeEnv fake;
  auto locks = make_file_locks();
  const std::string path = fake.path("KVDLOCK.005");
  fake.write_file("KVDLOCK.005", "an earlier holder's line, longer than this one\n");
  auto held = locks->try_lock(path, "KV0CLOSE since 1988-04-10 06:00:00");
  ASSERT_TRUE(held);
  const std::string line = "KV0CLOSE since 1988-04-10 06:00:00, process " + std::to_string(::getpid());
  EXPECT_EQ(fake.read_file("KVDLOCK.005"), line + "\n");
  EXPECT_FALSE(locks->try_lock(path, "kv0dncr3 since 1988-04-10 06:00:01"));
  EXPECT_EQ(locks->holder(path), line);
  held.reset();
  EXPECT_TRUE(locks->try_lock(path, "kv0dncr3 since 1988-04-10 06:00:02"));
  EXPECT_EQ(locks->holder(fake.path("KVDLOCK.006")), "");
}

// The holder's line is written into the lock file: a name planted in its
// place is refused, and what it names stays as it was.
TEST(FileLocks, APlantedLockFileIsRefusedNotWrittenThrough) {
  testing::FakeEnv fake;
  auto locks = make_file_locks();
  fake.write_file("outside", "not the suite's");
  ASSERT_EQ(::symlink(fake.path("outside").c_str(), fake.path("KVDLOCK.005").c_str()), 0);
  ASSERT_EQ(::link(fake.path("outside").c_str(), fake.path("KVDLOCK.006").c_str()), 0);
  ASSERT_EQ(::mkfifo(fake.path("KVDLOCK.007").c_str(), 0600), 0);
  for (const char* name : {"KVDLOCK.005", "KVDLOCK.006", "KVDLOCK.007"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing::error_number_of([&] { locks->try_lock(fake.path(name), "kv0dncr3"); }), kPathFileAccessError);
  }
  EXPECT_EQ(fake.read_file("outside"), "not the suite's");
}

}  // namespace
}  // namespace kv::platform
