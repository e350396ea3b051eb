// A conversion killed at any write: the store's files are as before the run
// or as after it, and a rerun gives the files of one run. The run goes on a
// file system in memory behind a double that stops the process at its n-th
// write, for every n.
#include <dirent.h>
#include <gtest/gtest.h>

#include <map>

#include "convert_fixture.h"
#include "storefiles/store_transaction.h"
#include "support/killing_file_system.h"
#include "support/power_cut_file_system.h"

namespace kv::convert::test {
namespace {

using Files = std::map<std::string, std::string>;

Rec rate(const std::string& code, const std::string& thousandths) { return Rec(6).at(1, code).at(5, thousandths); }
Rec employee(const std::string& number, const std::string& codes, const std::string& times, const std::string& name) {
  return Rec(32).at(1, "0001").at(5, number).at(15, codes).at(27, times).name(45, name, 20);
}
Rec hour(const std::string& h, const std::string& net, const std::string& trans, const std::string& cost) {
  return Rec(23).at(1, h).at(5, trans).at(9, net).at(21, "0002").at(25, "30").at(27, cost);
}
Rec counters(const std::string& reset, const std::string& transactions) {
  return Rec(21).at(9, reset).at(13, transactions).at(31, "000012345678");
}
Rec total(const std::string& count, const std::string& amount, const std::string& descriptor) {
  return Rec(21).at(7, count).at(12, "C").at(13, amount).at(22, "C").name(23, descriptor, 20);
}
Rec descriptor(const std::string& plu, const std::string& name) { return Rec(14).at(1, plu).name(11, name, 16); }
Rec sold(const std::string& amount, const std::string& quantity) { return Rec(13).at(1, amount).at(7, quantity); }

std::string item(float plu, const std::string& name) {
  std::string r(200, '\0');
  r.replace(0, 18, (name + std::string(18, ' ')).substr(0, 18));
  r.replace(18, 4, single_bytes(plu));
  return r;
}

class KillTest : public ConvertFixture {
 protected:
  KillTest() {
    block.labour_option = "Y";
    table(34, 6, {rate("0010", "00012340"), rate("0020", "00009990")});
    table(33, 32,
          {employee("0000000011", "001000200000", "000130000200000000", "SMITH"),
           employee("0000000022", "002000000000", "000800000000000000", "JONES")});
    table(25, 23,
          {hour("00", "0000000B", "0000", "000000"), hour("08", "0012000B", "0010", "001500"),
           hour("09", "0030000B", "0021", "002000"), hour("12", "0004500C", "0003", "000000")});
    table(5, 21,
          {counters("0041", "001234"), total("00057", "000123456", "GROSS"), total("00003", "000012345", "NET")});
    table(16, 14, {descriptor("007B", "BURGER"), descriptor("0065", "FRIES")});
    table(60, 13, {sold("01200C", "000010"), sold("00550C", "000003")});
    fake.write_file("KVDITEM.005", item(123, "BURGER") + item(101, "FRIES"));
    // Yesterday's books: a conversion adds to some of them.
    std::string pos(64, '\0');
    storefiles::encode_pos_record({"Reset Counter 1", 40, 0}, pos.data());
    storefiles::encode_pos_record({"GROSS            2", 12, 100}, pos.data() + 32);
    fake.write_file("KVDPOS.005", pos);
    before_ = load_from_disk();
  }

  // The test directory as files in memory, by the paths the job uses.
  Files load_from_disk() const {
    Files files;
    DIR* d = opendir(fake.dir().c_str());
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") files[fake.path(name)] = fake.read_file(name);
    }
    closedir(d);
    return files;
  }
  static void load(kv::testing::MemoryFileSystem& memory, const Files& files) {
    for (const auto& [path, content] : files) memory.set(path, content);
  }
  // The store's files: the data directory but for the block file, which
  // the hand-off writes after the run (the error log and the inventory
  // switch file are in the current directory).
  Files snapshot(const kv::testing::MemoryFileSystem& memory) const {
    Files files;
    for (const auto& path : memory.paths()) {
      if (path.rfind(fake.dir(), 0) == 0 && path != fake.env.block_path) files[path] = *memory.get(path);
    }
    return files;
  }
  int run_on(platform::FileSystem& fs) {
    Block copy = block;
    fake.env.fs = &fs;
    ConvertJob job(fake.env, copy);
    return run_job(job);
  }

  Files before_;
};

std::string describe(const Files& files) {
  std::string out;
  for (const auto& [path, content] : files) out += path + " (" + std::to_string(content.size()) + " bytes)\n";
  return out;
}

TEST_F(KillTest, AKillAtAnyWriteLeavesTheStoreBeforeOrAfterAndARerunCountsOnce) {
  kv::testing::MemoryFileSystem clean;
  load(clean, before_);
  kv::testing::KillingFileSystem counting(clean, 0);
  ASSERT_EQ(run_on(counting), 0);
  const Files after = snapshot(clean);
  ASSERT_FALSE(after == before_);
  // The writes of the run itself: all but the hand-off's block file.
  const std::int64_t writes = counting.writes_up_to_the_last_but(fake.env.block_path);
  ASSERT_GT(writes, 10);

  for (std::int64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    kv::testing::MemoryFileSystem disk;
    load(disk, before_);
    kv::testing::KillingFileSystem killer(disk, n);
    EXPECT_THROW(run_on(killer), kv::testing::ProcessKilled);

    // What the next job on the store sees once it has settled the store.
    kv::testing::MemoryFileSystem settled;
    load(settled, snapshot(disk));
    storefiles::settle_store(settled, block.data_dir, "005");
    const Files seen = snapshot(settled);
    EXPECT_TRUE(seen == before_ || seen == after) << describe(seen);

    ASSERT_EQ(run_on(disk), 0);
    EXPECT_TRUE(snapshot(disk) == after) << describe(snapshot(disk));
  }
}

// The power goes at each write of the run in turn: only what was synced is
// on the disk. Settled by the next job, the store is as before the run or
// as after it, and a rerun gives the files of one run.
TEST_F(KillTest, APowerCutAtAnyWriteLeavesTheStoreBeforeOrAfter) {
  kv::testing::PowerCutFileSystem counting;
  load(counting, before_);
  ASSERT_EQ(run_on(counting), 0);
  const Files after = snapshot(counting);
  const std::int64_t writes = counting.writes();
  ASSERT_GT(writes, 10);

  for (std::int64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("power cut at write " + std::to_string(n) + " of " + std::to_string(writes));
    kv::testing::PowerCutFileSystem disk;
    load(disk, before_);
    disk.sync_everything();
    disk.cut_at(n);
    try {
      run_on(disk);
    } catch (const kv::testing::PowerCut&) {}
    disk.lose_power();
    // What the next job on the store sees once it has settled the store.
    kv::testing::MemoryFileSystem settled;
    load(settled, snapshot(disk));
    storefiles::settle_store(settled, block.data_dir, "005");
    const Files seen = snapshot(settled);
    EXPECT_TRUE(seen == before_ || seen == after) << describe(seen);
    ASSERT_EQ(run_on(disk), 0);
    EXPECT_TRUE(snapshot(disk) == after) << describe(snapshot(disk));
  }
}

TEST_F(KillTest, AFailedRunChangesNothingAndLeavesNoHoldFiles) {
  // The sales item file beyond its capacity: the last phase fails.
  std::string items;
  for (int i = 0; i < 1000; ++i) items += item(static_cast<float>(i + 1), "X");
  before_[fake.path("KVDITEM.005")] = items;
  kv::testing::MemoryFileSystem disk;
  load(disk, before_);
  ASSERT_EQ(run_on(disk), 0);
  ASSERT_TRUE(disk.get("KVDELOG"));
  EXPECT_TRUE(snapshot(disk) == before_) << describe(snapshot(disk));
}

}  // namespace
}  // namespace kv::convert::test
