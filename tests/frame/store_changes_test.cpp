// A run's changes to a store's files, held and put in place together; the
// store lock that keeps two jobs apart.
#include "frame/store_changes.h"

#include <gtest/gtest.h>

#include "frame/store_lock.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv {
namespace {

using platform::PathMode;

// Checks that a run's file changes stay invisible in the store until they are committed, that
// discarding them leaves no trace, and that a marker left by an interrupted run is settled one way
// or the other. The fixture's disk is in memory, so a test can compare what the run sees through
// its changes with what the store holds at that moment. The last test covers the lock that keeps a
// second job out of the same store. The file names differ in case on purpose, and the tests ask
// for them in the other case.
class StoreChangesTest : public ::testing::Test {
 protected:
  StoreChangesTest() {
    disk.set("d/KVDPOS.005", "old pos");
    disk.set("d/kvdpay.005", "old pay");
    disk.set("d/KVDPOS.006", "other store");
    disk.set("KVDELOG", "");
  }
  testing::MemoryFileSystem disk;
};

TEST_F(StoreChangesTest, TheRunSeesItsChangesTheStoreOnlyAfterTheCommit) {
  StoreChanges changes(disk, "d/", "005", "kv0test");
  changes.replace_file("d/kvdpos.005", "new pos");
  changes.open_output("d/REPORT.005")->write("report");
  changes.open_append("KVDELOG")->write("logged at once\r\n");  // not a file of the store
  // Records of 3 bytes split "old pay" into "old", " pa" and a leftover "y". Writing record 2 must
  // keep the rest, so the commit gives "oldPAYy".
  auto pay = changes.open_records("d/KVDPAY.005", 3);
  pay->write(2, "PAY");
  char record[3];
  pay->read(1, record);
  EXPECT_EQ(std::string(record, 3), "old");

  EXPECT_EQ(*changes.read_file("d/KVDPOS.005"), "new pos");
  EXPECT_TRUE(changes.exists("d/report.005"));
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "old pos");
  EXPECT_EQ(*disk.get("d/kvdpay.005"), "old pay");
  EXPECT_FALSE(disk.get("d/REPORT.005"));
  EXPECT_EQ(*disk.get("KVDELOG"), "logged at once\r\n");
  // The marker is on the disk before the commit, so a run cut short here can be recognised later.
  EXPECT_TRUE(disk.get("d/KVDSWAP.005"));

  // The record file is let go before the commit puts the files in place.
  pay.reset();
  changes.commit();
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "new pos");
  EXPECT_EQ(*disk.get("d/kvdpay.005"), "oldPAYy");
  EXPECT_EQ(*disk.get("d/REPORT.005"), "report");
  EXPECT_EQ(*disk.get("d/KVDPOS.006"), "other store");
  for (const auto& path : disk.paths()) {
    EXPECT_EQ(path.find(".hold"), std::string::npos) << path;
    EXPECT_EQ(path.find("KVDSWAP"), std::string::npos) << path;
  }
}

TEST_F(StoreChangesTest, ADiscardedRunLeavesTheStoreAsItWas) {
  {
    StoreChanges changes(disk, "d/", "005", "kv0test");
    changes.replace_file("d/KVDPOS.005", "new pos");
    // This file is new to the store, so after the discard neither it nor any hold file may appear
    // among the paths.
    changes.open_records("d/NEW.005", 4)->write(1, "abcd");
    changes.discard();
  }
  EXPECT_EQ(disk.paths(), (std::vector<std::string>{"KVDELOG", "d/KVDPOS.005", "d/KVDPOS.006", "d/kvdpay.005"}));
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "old pos");
}

TEST_F(StoreChangesTest, SettlingFinishesASwapOrRemovesTheHoldFilesOfAnUnfinishedRun) {
  struct Case {
    const char* what;
    const char* marker;
    bool finished;
    const char* pos;
  };
  const Case cases[] = {
      {"swap cut short", "KVDSWAP 1\nprogram kv0dncr3\nstate swap\nput KVDPOS.005\nput kvdpay.005\n", true, "new pos"},
      {"run cut short", "KVDSWAP 1\nprogram kv0dncr3\nstate hold\nput KVDPOS.005\nput kvdpay.005\n", false, "old pos"},
  };
  // The two markers differ only in their state: "swap" means the remaining hold files are put in
  // place, "hold" means they are dropped and the old contents stay.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem store;
    store.set("d/KVDPOS.005", "old pos");
    store.set("d/KVDPOS.005.hold", "new pos");
    // The marker lists this file but it has no hold file, so settling has to accept a file that
    // was already moved.
    store.set("d/kvdpay.005", "new pay");  // already put in place
    store.set("d/KVDSWAP.005", c.marker);
    const auto settled = settle_store_changes(store, "d/", "005");
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->program, "kv0dncr3");
    EXPECT_EQ(settled->finished, c.finished);
    EXPECT_EQ(*store.get("d/KVDPOS.005"), c.pos);
    EXPECT_EQ(store.paths(), (std::vector<std::string>{"d/KVDPOS.005", "d/kvdpay.005"}));
    // Settling removed the marker, so a second call finds nothing to do.
    EXPECT_FALSE(settle_store_changes(store, "d/", "005"));
  }
}

TEST_F(StoreChangesTest, AMarkerThatNamesFilesOutsideTheDataDirectoryIsRefused) {
  // A parent path, a subdirectory, the parent itself and an empty name: each is refused with an
  // error instead of being put in place.
  for (const char* name : {"../etc/passwd", "sub/KVDPOS.005", "..", ""}) {
    SCOPED_TRACE(name);
    disk.set("d/KVDSWAP.005", std::string("KVDSWAP 1\nprogram x\nstate swap\nput ") + name + "\n");
    EXPECT_EQ(testing::error_number_of([&] { settle_store_changes(disk, "d/", "005"); }), kInputPastEnd);
  }
  disk.set("d/KVDSWAP.005", "garbage");
  EXPECT_EQ(testing::error_number_of([&] { settle_store_changes(disk, "d/", "005"); }), kInputPastEnd);
}

class LockJob : public Job {
 public:
  using Job::Job;
  void body() override {}
};

TEST(StoreLockTest, ATakenStoreIsWaitedForAFewSecondsThenRefused) {
  testing::FakeEnv fake;
  Block block;
  LockJob job(fake.env, block, "kv0test", "1");
  const std::string path = fake.path("KVDLOCK.005");
  fake.locks.hold_elsewhere(path);
  const double start = fake.clock.monotonic();
  EXPECT_EQ(testing::error_number_of([&] { take_store_lock(job, fake.dir(), "005"); }), kPermissionDenied);
  // The wait is measured on the fake clock and may miss the limit by one pause, since the lock is
  // tried at intervals.
  EXPECT_NEAR(fake.clock.monotonic() - start, kStoreLockWait, kStoreLockPause);
  EXPECT_GT(fake.locks.tries, 10);
  EXPECT_NE(fake.screen.row_text(1).find("Store 005 is in use by another job"), std::string::npos);

  fake.locks.release_elsewhere(path);
  auto lock = take_store_lock(job, fake.dir(), "005");
  EXPECT_TRUE(fake.locks.held(path));
  // The lock lasts as long as the returned object; resetting it releases the store.
  lock.reset();
  EXPECT_FALSE(fake.locks.held(path));
}

}  // namespace
}  // namespace kv
