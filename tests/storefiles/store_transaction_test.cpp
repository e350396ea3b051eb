// One job's changes to a store, held in memory and put in place together;
// what a killed job or a power cut left, settled by the next job.
#include "storefiles/store_transaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/counting_file_system.h"
#include "support/error_number.h"
#include "support/fake_env.h"
#include "support/memory_file_system.h"
#include "support/power_cut_file_system.h"

namespace kv::storefiles {
namespace {

using Files = std::map<std::string, std::string>;

Files files_of(const testing::MemoryFileSystem& fs) {
  Files files;
  for (const auto& path : fs.paths()) files[path] = *fs.get(path);
  return files;
}

TEST(StoreTransaction, TheJobSeesItsChangesTheStoreOnlyAfterTheCommit) {
  testing::MemoryFileSystem disk;
  disk.set("d/KVDPOS.005", "old pos");
  disk.set("d/KVDOLD.005", "to go");
  disk.set("d/KVDINFO", "not a store file");
  StoreTransaction tx(disk, "d/", "005", "kv0test");
  tx.open_output("d/kvdpos.005")->write("new pos");
  tx.open_records("d/KVDNEW.005", 4)->write(2, "abcd");
  tx.remove("d/KVDOLD.005");
  tx.open_append("d/KVDINFO")->write(" (passed through)");
  EXPECT_EQ(*tx.read_file("d/KVDPOS.005"), "new pos");
  EXPECT_EQ(tx.size("d/KVDNEW.005"), 8u);
  EXPECT_FALSE(tx.exists("d/KVDOLD.005"));
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "old pos");
  EXPECT_FALSE(disk.get("d/KVDNEW.005"));
  EXPECT_EQ(*disk.get("d/KVDINFO"), "not a store file (passed through)");

  tx.commit();
  EXPECT_EQ(files_of(disk), (Files{{"d/KVDINFO", "not a store file (passed through)"},
                                   {"d/KVDNEW.005", std::string(4, '\0') + "abcd"},
                                   {"d/KVDPOS.005", "new pos"}}));
}

TEST(StoreTransaction, EachFileIsReadOnceAndWrittenOnceOnlyWhenItChanged) {
  testing::MemoryFileSystem memory;
  memory.set("d/KVDPOS.005", std::string(320, 'p'));
  memory.set("d/KVDFIN.005", std::string(320, 'f'));
  testing::CountingFileSystem disk(memory);
  StoreTransaction tx(disk, "d/", "005", "kv0test");
  std::string record(32, 'x');
  for (int pass = 0; pass < 3; ++pass) {
    auto pos = tx.open_records("d/KVDPOS.005", 32);
    auto fin = tx.open_records("d/KVDFIN.005", 32);
    for (int r = 1; r <= 10; ++r) {
      pos->read(r, record.data());
      pos->write(r, std::string(32, 'q').data());
      fin->read(r, record.data());
      fin->write(r, record.data());  // the same bytes back
    }
  }
  tx.commit();
  EXPECT_EQ(disk.whole_reads(), 2);
  EXPECT_EQ(disk.total_records_read() + disk.total_records_written(), 0);
  EXPECT_EQ(*memory.get("d/KVDPOS.005"), std::string(320, 'q'));
  EXPECT_EQ(*memory.get("d/KVDFIN.005"), std::string(320, 'f'));
  EXPECT_EQ(disk.synced_writes(), 2);  // KVDPOS's hold file and the marker
}

// A commit keeps the committed files as the new state in memory; the last
// one lets them go. Either way a later change commits against what is now on
// the disk, and a file put back as it was is not written again.
TEST(StoreTransaction, ALaterPassCommitsAgainstTheFilesNowInPlace) {
  for (const bool last : {false, true}) {
    testing::MemoryFileSystem memory;
    memory.set("d/KVDPOS.005", "old pos");
    testing::CountingFileSystem disk(memory);
    StoreTransaction tx(disk, "d/", "005", "kv0test");
    tx.replace_file("d/KVDPOS.005", "new pos");
    last ? tx.commit_last() : tx.commit();
    EXPECT_EQ(*memory.get("d/KVDPOS.005"), "new pos") << last;
    EXPECT_EQ(*tx.read_file("d/KVDPOS.005"), "new pos") << last;
    tx.replace_file("d/KVDPOS.005", "new pos");  // the same bytes again
    tx.commit();
    EXPECT_EQ(disk.synced_writes(), 2) << last;  // only the first commit's hold file and marker
    EXPECT_EQ(disk.whole_reads(), last ? 2 : 1) << last;
  }
}

// A rename onto a store file whose source is not there fails: the file it
// would have written over stays as it was, to the job and on the disk.
TEST(StoreTransaction, AWriteOverAFileThatFailsOnTheWayChangesNothing) {
  testing::MemoryFileSystem disk;
  disk.set("d/KVDPOS.005", "old pos");
  StoreTransaction tx(disk, "d/", "005", "kv0test");
  EXPECT_EQ(testing::error_number_of([&] { tx.rename("d/NOSUCH", "d/KVDPOS.005"); }), kFileNotFound);
  EXPECT_EQ(*tx.read_file("d/KVDPOS.005"), "old pos");
  tx.commit();
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "old pos");
  StoreTransaction fresh(disk, "d/", "005", "kv0test");
  EXPECT_EQ(testing::error_number_of([&] { fresh.rename("d/NOSUCH", "d/KVDPOS.005"); }), kFileNotFound);
  fresh.commit();  // nothing read since: nothing to write either
  EXPECT_EQ(*disk.get("d/KVDPOS.005"), "old pos");
}

TEST(StoreTransaction, ADiscardedJobLeavesTheStoreAsItWas) {
  testing::MemoryFileSystem disk;
  disk.set("d/KVDPOS.005", "old");
  const Files before = files_of(disk);
  {
    StoreTransaction tx(disk, "d/", "005", "kv0test");
    tx.replace_file("d/KVDPOS.005", "new");
    tx.open_output("d/KVDNIGHT.005")->write("step");
    tx.discard();
    tx.commit();  // nothing left to put in place
  }
  {
    StoreTransaction tx(disk, "d/", "005", "kv0test");
    tx.replace_file("d/KVDPOS.005", "never committed");
  }
  EXPECT_EQ(files_of(disk), before);
}

// What each earlier form of a broken-off job left, and what settling it
// gives: the job's files in place, or (never committed) the store as it was,
// and no marker, journal, hold or temporary file left.
TEST(SettleStore, FinishesOrClearsWhatEveryFormOfABrokenOffJobLeft) {
  struct Case {
    const char* what;
    Files left;
    Files settled;
    const char* program;  // nullptr: nothing to settle
    bool finished;
  };
  const Files store{{"d/KVDPOS.005", "old pos"}, {"d/KVDOLD.005", "old"}};
  const auto with = [&](Files more) {
    Files f = store;
    for (auto& [k, v] : more) f[k] = v;
    return f;
  };
  const Case cases[] = {
      {"a commit broken off before its renames",
       with({{"d/KVDSWAP.005", "KVDSWAP 2\nprogram kv0dncr3\nput KVDPOS.005\nput KVDNEW.005\ndrop KVDOLD.005\n"},
             {"d/KVDPOS.005.HLD", "new pos"},
             {"d/KVDNEW.005.HLD", "new"}}),
       {{"d/KVDPOS.005", "new pos"}, {"d/KVDNEW.005", "new"}},
       "kv0dncr3",
       true},
      {"a commit broken off half way through its renames",
       with({{"d/KVDSWAP.005", "KVDSWAP 2\nprogram KV0CLOSE\nput KVDPOS.005\nput KVDNEW.005\n"},
             {"d/KVDPOS.005", "new pos"},
             {"d/KVDNEW.005.HLD", "new"}}),
       {{"d/KVDPOS.005", "new pos"}, {"d/KVDNEW.005", "new"}, {"d/KVDOLD.005", "old"}},
       "KV0CLOSE",
       true},
      {"a job killed before its commit", with({{"d/KVDPOS.005.HLD", "new pos"}, {"d/KVDSWAP.005.HLD", "KVDSW"}}), store,
       nullptr, false},
      {"the old conversion's swap",
       with({{"d/KVDSWAP.005", "KVDSWAP 1\nprogram kv0dncr3\nstate swap\nput KVDPOS.005\ndrop KVDOLD.005\n"},
             {"d/KVDPOS.005.hold", "new pos"}}),
       {{"d/KVDPOS.005", "new pos"}},
       "kv0dncr3",
       true},
      {"the old conversion's hold, with its marker's temporary file",
       with({{"d/KVDSWAP.005", "KVDSWAP 1\nprogram kv0dncr3\nstate hold\nput KVDPOS.005\n"},
             {"d/KVDPOS.005.hold", "half"},
             {"d/.KVDSWAP.005.tmp4242_0", "KVDSWAP 1\nprogr"}}),
       store, "kv0dncr3", false},
      {"the old close's journal",
       with({{"d/KVDCLOSE.005", "KVDINVO\nKVDPOS\n"},
             {"d/KVDPOS.005.HLD", "new pos"},
             {"d/KVDINVO.005", "new invoices"},
             {"d/KVDCLOSE.005.HLD", "KVDINVO\n"}}),
       with({{"d/KVDPOS.005", "new pos"}, {"d/KVDINVO.005", "new invoices"}}), "KV0CLOSE", true},
      {"a replacement's temporary file a kill left",
       with({{"d/.KVDFIN.005.tmp4242_3", "half a calendar"}, {"d/.profile.005", "not a temporary file"}}),
       with({{"d/.profile.005", "not a temporary file"}}), nullptr, false},
      {"another store's hold files stay", with({{"d/KVDPOS.006.HLD", "theirs"}, {"d/.KVDSWAP.006.tmp1_0", "theirs"}}),
       with({{"d/KVDPOS.006.HLD", "theirs"}, {"d/.KVDSWAP.006.tmp1_0", "theirs"}}), nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem disk;
    for (const auto& [path, content] : c.left) disk.set(path, content);
    const auto settled = settle_store(disk, "d/", "005");
    EXPECT_EQ(files_of(disk), c.settled);
    ASSERT_EQ(settled.has_value(), c.program != nullptr);
    if (settled) {
      EXPECT_EQ(settled->program, c.program);
      EXPECT_EQ(settled->finished, c.finished);
    }
    EXPECT_FALSE(settle_store(disk, "d/", "005"));
  }
}

TEST(SettleStore, AMarkerThatCannotBeReadStopsTheJob) {
  for (const char* marker : {"KVDSWAP 2\nput KVDPOS.005\n", "KVDSWAP 2\nprogram kv0dncr3\nput ../KVDPOS.005\n",
                             "KVDSWAP 1\nprogram x\nstate swap\nput ../etc/passwd\n", "garbage"}) {
    SCOPED_TRACE(marker);
    testing::MemoryFileSystem disk;
    disk.set("d/KVDSWAP.005", marker);
    EXPECT_EQ(testing::error_number_of([&] { settle_store(disk, "d/", "005"); }), kInputPastEnd);
    EXPECT_TRUE(disk.get("d/KVDSWAP.005"));
  }
  testing::MemoryFileSystem disk;
  disk.set("d/KVDCLOSE.005", "../KVDPOS\n");
  EXPECT_EQ(testing::error_number_of([&] { settle_store(disk, "d/", "005"); }), kInputPastEnd);
}

// The power goes at every write of a commit in turn: once the next job has
// settled the store, every file is as before or every file is as after.
TEST(StoreTransaction, APowerCutAtAnyWriteOfTheCommitLeavesTheStoreBeforeOrAfter) {
  const Files before{{"d/KVDPOS.005", "old pos"}, {"d/KVDFIN.005", "old fin"}, {"d/KVDOLD.005", "old"}};
  const Files after{{"d/KVDPOS.005", "new pos"}, {"d/KVDFIN.005", "old fin"}, {"d/KVDNEW.005", "new"}};
  const auto job = [](platform::FileSystem& fs) {
    StoreTransaction tx(fs, "d/", "005", "kv0test");
    tx.replace_file("d/KVDPOS.005", "new pos");
    tx.open_output("d/KVDNEW.005")->write("new");
    tx.remove("d/KVDOLD.005");
    tx.commit();
  };
  testing::PowerCutFileSystem counting;
  for (const auto& [path, content] : before) counting.set(path, content);
  job(counting);
  const std::int64_t writes = counting.writes();
  ASSERT_GE(writes, 8);
  bool saw_before = false;
  bool saw_after = false;
  for (std::int64_t n = 1; n <= writes + 1; ++n) {
    SCOPED_TRACE("power cut at write " + std::to_string(n) + " of " + std::to_string(writes));
    testing::PowerCutFileSystem disk;
    for (const auto& [path, content] : before) disk.set(path, content);
    disk.sync_everything();
    disk.cut_at(n);
    try {
      job(disk);
    } catch (const testing::PowerCut&) {}
    disk.lose_power();
    settle_store(disk, "d/", "005");
    const Files seen = files_of(disk);
    EXPECT_TRUE(seen == before || seen == after) << "neither before nor after";
    saw_before = saw_before || seen == before;
    saw_after = saw_after || seen == after;
  }
  EXPECT_TRUE(saw_before && saw_after);
}

// Why the syncs are there: the same changes put in place by plain
// replacements and renames are lost or mixed by a power cut.
TEST(PowerCutFileSystem, WhatWasNotSyncedIsGone) {
  testing::PowerCutFileSystem disk;
  disk.set("d/KVDPOS.005", "old");
  disk.sync_everything();
  disk.replace_file("d/KVDPOS.005", "new");
  disk.write_synced("d/KVDFIN.005.HLD", "fin");
  disk.lose_power();
  EXPECT_EQ(files_of(disk), (Files{{"d/KVDPOS.005", "old"}}));

  disk.replace_file("d/KVDPOS.005", "new");
  disk.sync_directory("d/KVDPOS.005");  // the name, not the bytes
  disk.lose_power();
  EXPECT_EQ(files_of(disk), (Files{{"d/KVDPOS.005", ""}}));
}

// On the real file system: a store file that is a symbolic link is refused
// before anything is read or written, and the link and its target stay.
TEST(StoreTransaction, AStoreFileThatIsALinkIsRefused) {
  testing::FakeEnv fake;
  fake.write_file("elsewhere", "outside");
  ASSERT_EQ(::symlink(fake.path("elsewhere").c_str(), fake.path("KVDPOS.005").c_str()), 0);
  ASSERT_EQ(::mkfifo(fake.path("KVDFIN.005").c_str(), 0600), 0);
  StoreTransaction tx(fake.files(), fake.dir(), "005", "kv0test");
  EXPECT_EQ(testing::error_number_of([&] { tx.open_records(fake.path("KVDPOS.005"), 32); }), kPathFileAccessError);
  EXPECT_EQ(testing::error_number_of([&] { tx.read_file(fake.path("KVDFIN.005")); }), kPathFileAccessError);
  tx.commit();
  EXPECT_TRUE(std::filesystem::is_symlink(fake.path("KVDPOS.005")));
  EXPECT_EQ(fake.read_file("elsewhere"), "outside");
}

}  // namespace
}  // namespace kv::storefiles
