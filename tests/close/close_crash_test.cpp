// A close stopped at every one of its writes in turn (power cut, kill): each
// store file is left as it was before the close or as it is after it, never
// missing or cut short, and the next run completes the close.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "close/close_fixture.h"
#include "storefiles/store_transaction.h"
#include "support/crashing_file_system.h"
#include "support/power_cut_file_system.h"

namespace kv::close::test {
namespace {

using Files = std::map<std::string, std::string>;

const char* const kStoreFiles[] = {"KVDFIN.005", "KVDITEM.005", "KVDINVT.005",
                                   "KVDPOS.005", "KVDINVO.005", "KVDHIST.005"};

// The names of the files that differ (the contents are too long to show).
std::string differing(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, content] : a) {
    if (b.count(name) == 0 || b.at(name) != content) names += name + " ";
  }
  return names;
}

class CloseCrashTest : public CloseFixture {
 protected:
  // Everything the set-up wrote into the test directory, by name.
  Files set_up_files() const {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(fake.dir())) {
      files[entry.path().filename().string()] = fake.read_file(entry.path().filename().string());
    }
    return files;
  }
  void load(const Files& files) {
    memory = std::make_unique<testing::MemoryFileSystem>();
    for (const auto& [name, content] : files) memory->set(fake.path(name), content);
    crashing = std::make_unique<testing::CrashingFileSystem>(*memory);
    fake.env.fs = crashing.get();
  }
  // The store files now; "(missing)" for one that is not there.
  Files store_files() const {
    Files files;
    for (const char* name : kStoreFiles) files[name] = memory->get(fake.path(name)).value_or("(missing)");
    return files;
  }
  // Runs the close on the files; false when it was stopped by the crash.
  bool run_close(std::int64_t crash_at) {
    block = start;
    crashing->crash_at(crash_at);
    try {
      run_close_job(fake.env, block);
    } catch (const testing::SimulatedCrash&) {
      return false;
    }
    return true;
  }

  // Stops the close at write 1, 2, 3, ... until it runs through.
  void crash_at_every_write(int passes) {
    const Files initial = set_up_files();
    load(initial);
    const Files before = store_files();
    ASSERT_TRUE(run_close(0));
    const Files after = store_files();
    const std::int64_t writes = crashing->writes();
    ASSERT_GT(writes, 0);
    std::set<Files> boundaries;

    for (std::int64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("stopped at write " + std::to_string(n) + " of " + std::to_string(writes));
      load(initial);
      ASSERT_FALSE(run_close(n));
      const Files left = store_files();
      for (const char* name : kStoreFiles) {
        const auto& now = left.at(name);
        if (passes == 1) {
          EXPECT_TRUE(now == before.at(name) || now == after.at(name)) << name << " is neither as before nor after";
        }
        EXPECT_TRUE(now != "(missing)" || before.at(name) == "(missing)") << name << " is missing";
      }
      // What the next run finds once an interrupted pass is finished: the
      // files of one pass boundary, all together.
      crashing->crash_at(0);
      storefiles::settle_store(*crashing, fake.dir(), "005");
      boundaries.insert(store_files());

      load(initial);
      ASSERT_FALSE(run_close(n));
      ASSERT_TRUE(run_close(0));
      EXPECT_EQ(differing(store_files(), after), "");
      EXPECT_FALSE(memory->get(storefiles::transaction_marker_path(fake.dir(), "005")));
    }
    EXPECT_TRUE(boundaries.count(before) == 1 || passes > 1);
    EXPECT_TRUE(boundaries.count(after) == 1);
    EXPECT_LE(boundaries.size(), static_cast<std::size_t>(passes + 1));
    // Every write was a possible crash.
    EXPECT_GE(writes, 8);
  }

  // The power goes at write 1, 2, 3, ... in turn; only what was synced
  // survives. Settled, the store is at a pass boundary (for one pass: as
  // before or as after), and the next run completes the close.
  void power_cut_at_every_write(int passes) {
    const Files initial = set_up_files();
    const auto on_disk = [&](testing::PowerCutFileSystem& disk) {
      for (const auto& [name, content] : initial) disk.set(fake.path(name), content);
      disk.sync_everything();
      fake.env.fs = &disk;
    };
    const auto store_files_of = [&](const testing::MemoryFileSystem& disk) {
      Files files;
      for (const char* name : kStoreFiles) files[name] = disk.get(fake.path(name)).value_or("(missing)");
      return files;
    };
    const auto close_on = [&](testing::PowerCutFileSystem& disk, std::int64_t cut_at) {
      block = start;
      disk.cut_at(cut_at);
      try {
        run_close_job(fake.env, block);
      } catch (const testing::PowerCut&) {
        return false;
      }
      return true;
    };
    testing::PowerCutFileSystem counting;
    on_disk(counting);
    const Files before = store_files_of(counting);
    ASSERT_TRUE(close_on(counting, 0));
    const Files after = store_files_of(counting);
    const std::int64_t writes = counting.writes();
    std::set<Files> boundaries;
    for (std::int64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("power cut at write " + std::to_string(n) + " of " + std::to_string(writes));
      testing::PowerCutFileSystem disk;
      on_disk(disk);
      if (close_on(disk, n)) continue;  // the cut fell on the hand-off's block file
      disk.lose_power();
      testing::MemoryFileSystem settled;
      for (const auto& path : disk.paths()) settled.set(path, *disk.get(path));
      storefiles::settle_store(settled, fake.dir(), "005");
      const Files seen = store_files_of(settled);
      if (passes == 1) {
        EXPECT_TRUE(seen == before || seen == after) << differing(seen, before);
      }
      boundaries.insert(seen);
      ASSERT_TRUE(close_on(disk, 0));
      EXPECT_EQ(differing(store_files_of(disk), after), "");
    }
    EXPECT_TRUE(boundaries.count(after) == 1);
    EXPECT_LE(boundaries.size(), static_cast<std::size_t>(passes + 1));
    EXPECT_GE(writes, 8);
  }

  Block start;
  std::unique_ptr<testing::MemoryFileSystem> memory;
  std::unique_ptr<testing::CrashingFileSystem> crashing;
};

TEST_F(CloseCrashTest, PeriodCloseWithBothPurges) {
  queued("0401");
  start = block;
  write_calendar({1988, 3, 31});
  write_store_files();
  fake.write_file("KVDINVO.005", invoice(' ', "012888", 'a') + invoice(' ', "012988", 'b') +
                                     invoice('D', "030188", 'c') + invoice(' ', "040188", 'd'));
  fake.write_file("KVDHIST.005", "012888 gone\r\n030188 kept\r\n");
  crash_at_every_write(1);
  power_cut_at_every_write(1);
}

TEST_F(CloseCrashTest, PeriodCloseThatCreatesTheMissingFiles) {
  queued("0401");
  start = block;
  write_calendar({1988, 3, 31});
  crash_at_every_write(1);
  power_cut_at_every_write(1);
}

TEST_F(CloseCrashTest, WeeklyDayMarkerOverSeveralDays) {
  plan.period_days = {95, 100, 100, 100};
  queued("0404");
  start = block;
  write_calendar({1988, 3, 31}, 'W');
  write_store_files();
  crash_at_every_write(1);
  power_cut_at_every_write(1);
}

TEST_F(CloseCrashTest, YearCloseAndItsSecondPass) {
  plan.period_days = calendar::parse_period_list("4-4-5-4-4-5-4-4-5-4-4-4", 1);
  today(1988, 12, 23);
  queued("1223");
  start = block;
  write_calendar({1988, 12, 22});
  write_store_files();
  fake.write_file("KVDINVO.005", invoice(' ', "070185", 'a') + invoice('D', "121588", 'b'));
  crash_at_every_write(2);
  power_cut_at_every_write(2);
}

}  // namespace
}  // namespace kv::close::test
