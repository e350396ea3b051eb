// Lock files are files of the suite's own: a link planted in a lock file's
// place (in a data directory, or in a shared /tmp) is never followed, so
// nothing outside is created or written; a FIFO there does not hold the
// program up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/run_error.h"
#include "platform/files/locked_files.h"
#include "platform/files/locks.h"
#include "platform/serial/port_lock.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

std::string content_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct LockKind {
  const char* name;
  // Takes the lock of `path` in `dir`; the file's name comes from the kind.
  std::function<std::string(const std::string& dir)> lock_path;
  std::function<void(const std::string& dir)> take;
};

std::vector<LockKind> lock_kinds() {
  return {
      {"store lock", [](const std::string& dir) { return dir + "KVDLOCK.001"; },
       [](const std::string& dir) { make_file_locks()->try_lock(dir + "KVDLOCK.001"); }},
      {"night lock", [](const std::string& dir) { return dir + "KVNIGHT.LCK"; },
       [](const std::string& dir) { take_lock(dir + "KVNIGHT.LCK", 0); }},
      {"network port lock", [](const std::string& dir) { return dir + network_lock_name("10.0.0.5", "4001"); },
       [](const std::string& dir) { lock_network_port(dir, "10.0.0.5", "4001"); }},
  };
}

TEST(PlantedLock, ALinkInALockFilesPlaceIsNeitherFollowedNorWritten) {
  for (const LockKind& kind : lock_kinds()) {
    SCOPED_TRACE(kind.name);
    testing::FakeEnv fake;
    const std::string dir = fake.dir();
    const std::string outside = dir + "outside";
    const std::string dangling = dir + "never-made";
    std::ofstream(outside) << "keep me\n";

    std::filesystem::create_symlink(outside, kind.lock_path(dir));
    EXPECT_THROW(kind.take(dir), RunError);
    EXPECT_EQ(content_of(outside), "keep me\n");

    std::filesystem::remove(kind.lock_path(dir));
    std::filesystem::create_symlink(dangling, kind.lock_path(dir));
    EXPECT_THROW(kind.take(dir), RunError);
    EXPECT_FALSE(std::filesystem::exists(dangling));
  }
}

TEST(PlantedLock, AFifoInALockFilesPlaceIsRefusedAtOnce) {
  for (const LockKind& kind : lock_kinds()) {
    SCOPED_TRACE(kind.name);
    testing::FakeEnv fake;
    const std::string dir = fake.dir();
    ASSERT_EQ(::mkfifo(kind.lock_path(dir).c_str(), 0600), 0);
    EXPECT_THROW(kind.take(dir), RunError);
  }
}

}  // namespace
}  // namespace kv::platform
