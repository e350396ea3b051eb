// A pass's files put in place together, and a pass broken off finished.
#include "close/pass_files.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "support/memory_file_system.h"

namespace kv::close {
namespace {

class PassFilesTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem fs;
  const std::string dir = "/data/";
};

TEST_F(PassFilesTest, OnlyChangedOrMissingFilesArePutInPlaceAndNothingIsLeftBeside) {
  fs.set("/data/KVDPOS.005", "pos");
  fs.set("/data/KVDITEM.005", "items");
  PassFiles files(fs, dir, "005");
  files.bytes("KVDPOS") = "POS";
  (void)files.bytes("KVDITEM");  // read, unchanged
  (void)files.bytes("KVDHIST");  // missing: created
  files.commit();
  EXPECT_EQ(fs.get("/data/KVDPOS.005"), "POS");
  EXPECT_EQ(fs.get("/data/KVDITEM.005"), "items");
  EXPECT_EQ(fs.get("/data/KVDHIST.005"), "");
  EXPECT_EQ(fs.paths(), (std::vector<std::string>{"/data/KVDHIST.005", "/data/KVDITEM.005", "/data/KVDPOS.005"}));
  // Put in place once: a second commit writes nothing.
  fs.set("/data/KVDPOS.005", "changed since");
  files.commit();
  EXPECT_EQ(fs.get("/data/KVDPOS.005"), "changed since");
}

TEST_F(PassFilesTest, RecoverFinishesAJournaledPassAndNeverReadsAHoldFileWithoutOne) {
  fs.set("/data/KVDINVO.005", "old invoices");
  fs.set("/data/KVDINVO.005.HLD", "a hold file left by a pass broken off before its journal");
  EXPECT_FALSE(PassFiles::recover(fs, dir, "005"));
  EXPECT_EQ(fs.get("/data/KVDINVO.005"), "old invoices");

  // Broken off after the journal: KVDFIN already renamed, KVDINVO not yet.
  fs.set("/data/KVDCLOSE.005", "KVDFIN\nKVDINVO\n");
  fs.set("/data/KVDFIN.005", "new calendar");
  fs.set("/data/KVDINVO.005.HLD", "new invoices");
  EXPECT_TRUE(PassFiles::recover(fs, dir, "005"));
  EXPECT_EQ(fs.get("/data/KVDFIN.005"), "new calendar");
  EXPECT_EQ(fs.get("/data/KVDINVO.005"), "new invoices");
  EXPECT_FALSE(fs.get("/data/KVDINVO.005.HLD"));
  EXPECT_FALSE(fs.get("/data/KVDCLOSE.005"));
  // Another store's journal is not this store's.
  fs.set("/data/KVDCLOSE.006", "KVDINVO\n");
  EXPECT_FALSE(PassFiles::recover(fs, dir, "005"));
}

TEST_F(PassFilesTest, AJournalNamingAFileOutsideTheDataDirectoryIsRefused) {
  fs.set("/data/KVDCLOSE.005", "../etc/passwd\n");
  EXPECT_THROW(PassFiles::recover(fs, dir, "005"), kv::RunError);
}

}  // namespace
}  // namespace kv::close
