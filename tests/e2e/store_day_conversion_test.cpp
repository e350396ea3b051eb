// A polled store day converted: the conversion reads back the figures of
// the store day description from the register tables the simulator makes.
#include <gtest/gtest.h>

#include "convert/convert_job.h"
#include "demo_store_day.h"
#include "storefiles/mbf.h"
#include "storefiles/pos_file.h"
#include "support/fake_env.h"

namespace kv::regsim {
namespace {

// Converts a simulated polled store day before each test, then checks the written store files as
// raw bytes. The fixture lays out the polled tables, runs the conversion in process and lets a
// test body start only if the job returned 0 and left no error log. The tests then cut
// fixed-length records out of the files by computed offsets and decode the numbers from MBF.
float single_at(const std::string& bytes, std::size_t offset) {
  return mbf::to_single(reinterpret_cast<const std::uint8_t*>(bytes.data() + offset));
}

// Polls the store as the poller leaves it (table files and index), converts
// it, and compares what the conversion wrote with the description.
class StoreDayConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.chdir_into();
    testing::lay_out_polled_demo_store(fake);
    Block block;
    block.run_state = 2;
    block.store_number = 5;
    // The extension set here is the one the tests read back: store 5 gives KVDPOS.005, KVDPAY.005
    // and so on.
    block.store_table[5][7] = "005";
    block.data_dir = fake.dir();
    block.next_program = "kv0dque";
    block.conversion_date = "DAY0507";
    block.labour_option = "Y";
    convert::ConvertJob job(fake.env, block);
    ASSERT_EQ(run_job(job), 0);
    ASSERT_FALSE(fake.has_file("KVDELOG"));
  }

  storefiles::PosTotal pos(const std::string& name) const {
    const std::string bytes = fake.read_file("KVDPOS.005");
    // Steps through whole 32-byte records, so a shorter rest at the end is not decoded.
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
      auto t = storefiles::decode_pos_record(bytes.data() + at);
      const std::string wanted = name.substr(0, 20);  // names are kept to 20 characters
      // A prefix match, since the stored name may carry padding; the first record that matches
      // wins.
      if (t.name.substr(0, wanted.size()) == wanted) return t;
    }
    ADD_FAILURE() << "no POS total " << name;
    // ADD_FAILURE does not stop the test, so an empty total goes back and the caller's own checks
    // still run.
    return {};
  }

  kv::testing::FakeEnv fake;
};

TEST_F(StoreDayConversion, PosTotalsHoldTheDescribedFigures) {
  EXPECT_EQ(pos("Reset Counter 1").count, 57);
  EXPECT_EQ(pos("Transaction Counter").count, 212);
  EXPECT_NEAR(pos("Non Resetable Total").amount, 1250000.00 + 2598.70, 0.001);
  EXPECT_NEAR(pos("NET SALES 2").amount, 2598.70, 0.001);
  EXPECT_EQ(pos("NET SALES 2").count, 212);
  EXPECT_NEAR(pos("VOIDS 5").amount, -12.50, 0.001);
  EXPECT_NEAR(pos("Total Labor Hours 1").amount, 15.5, 0.001);
  EXPECT_NEAR(pos("Total Labor $ 1").amount, 38.00 + 25.50 + 20.94, 0.03);
  // Cut to 20 characters this looks for "Total Trans From Hou", so the trailing 1 plays no part in
  // the match.
  EXPECT_NEAR(pos("Total Trans From Hourly 1").amount, 212, 0.001);
}

TEST_F(StoreDayConversion, HourlyPayrollInventoryAndSalesItemsFollowTheDescription) {
  // Hour 12 is the twelfth 24-byte record and starts at byte 264.
  const std::string hour12 = fake.read_file("KVDHOUR.005").substr(11 * 24, 24);
  EXPECT_EQ(single_at(hour12, 0), 702.40f);
  EXPECT_EQ(single_at(hour12, 4), 61);
  EXPECT_EQ(single_at(hour12, 16), 2);  // SMITH and JONES work the whole hour

  const std::string pay = fake.read_file("KVDPAY.005");
  ASSERT_EQ(pay.size(), 3u * 256u);
  // The name fills 26 bytes and the number the next 10: nine digits and a space.
  EXPECT_EQ(pay.substr(0, 36), std::string("SMITH") + std::string(21, ' ') + "123456789 ");
  EXPECT_EQ(single_at(pay, 54), 6.50f);
  EXPECT_EQ(single_at(pay, 58), 8.75f);  // job 2 is code 30
  EXPECT_EQ(single_at(pay, 66), 4.5f);
  EXPECT_EQ(pay.substr(2 * 256 + 26, 10), "000000007 ");

  const std::string invt = fake.read_file("KVDINVT.005");
  ASSERT_EQ(invt.size(), 3u * 380u);
  EXPECT_EQ(invt.substr(380, 7), "PATTIES");
  // Singles from field 28 on start at byte 112: field 35 lies at 112 + 4 * 7 = 140 of its record.
  EXPECT_EQ(single_at(invt, 380 + 112 + 4 * (35 - 28)), 96.5f);   // begin
  EXPECT_EQ(single_at(invt, 380 + 112 + 4 * (80 - 28)), 60);      // end
  EXPECT_EQ(single_at(invt, 2 * 380 + 112 + 4 * (82 - 28)), -2);  // FRIES adjust
  EXPECT_EQ(single_at(invt, 112 + 4 * (84 - 28)), 120);           // BUNS received

  const std::string items = fake.read_file("KVDITEM.005");
  // Without this flag a file with no SODAMED record would pass, because the checks in the loop
  // would not run.
  bool soda_med = false;
  for (std::size_t at = 0; at + 200 <= items.size(); at += 200) {
    if (items.substr(at, 7) == "SODAMED") {
      soda_med = true;
      EXPECT_EQ(single_at(items, at + 18), 123.0f + 2.0f / 10.0f);
      EXPECT_EQ(single_at(items, at + 24), 22.0f);
      EXPECT_EQ(mbf::to_integer(reinterpret_cast<const std::uint8_t*>(items.data() + at + 112)), 22);
    }
  }
  EXPECT_TRUE(soda_med);
  EXPECT_EQ(fake.read_file("PLULIST.005"), "\"PLU not on file :\",150,\"APPLEPIE\",10.8,\" Sold:\",12\r\n");
}

}  // namespace
}  // namespace kv::regsim
