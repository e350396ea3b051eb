// Two conversions of one store at once, as the real programs: the store
// lock keeps them apart, so both runs count in full, and a store that stays
// taken stops the second with a clear message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "convert/convert_fixture.h"
#include "frame/block_file.h"
#include "platform/files/locks.h"
#include "storefiles/mbf.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

using convert::test::Rec;

constexpr int kEmployees = 500;
constexpr std::size_t kPay = 256;
constexpr std::size_t kFirstHours = 66;  // field 9 of the payroll record

class StoreLockE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = fake.path("bin/");
    std::filesystem::create_directory(bin);
    std::ofstream(bin + "kv0dque") << "#!/bin/sh\nexit 0\n";
    chmod((bin + "kv0dque").c_str(), 0755);

    // 500 employees, each with one hour on job code 10.
    std::string employees;
    for (int e = 1; e <= kEmployees; ++e) {
      char number[11];
      std::snprintf(number, sizeof number, "%09d0", e);  // the key is the first 9 digits
      employees += Rec(32)
                       .at(1, "0001")
                       .at(5, number)
                       .at(15, "001000000000")
                       .at(27, "000100000000000000")
                       .name(45, "EMPLOYEE" + std::to_string(e), 20);
    }
    fake.write_file("DAT033.005", employees);
    fake.write_file("DATP034.005", Rec(6).at(1, "0010").at(5, "00010000"));
    std::string index;
    for (int t = 0; t <= 80; ++t) {
      storefiles::TableEntry e;
      e.table = static_cast<float>(t);
      if (t == 33) e.record_count = kEmployees, e.record_length = 32;
      if (t == 34) e.record_count = 1, e.record_length = 6;
      index += storefiles::format_index_record(e);
    }
    fake.write_file("KVDINDX.005", index);

    Block block = tools::default_block(fake.dir(), bin);
    block.run_state = 2;
    block.store_number = 5;
    block.store_table[5][7] = "005";
    block.next_program = "kv0dque";
    block.conversion_date = "DAY0507";
    block.labour_option = "Y";
    // Each program gets its own block file: the two runs do not share one.
    save_block(fake.files(), fake.path("KVBLOCK1"), block);
    save_block(fake.files(), fake.path("KVBLOCK2"), block);
  }

  testing::ProcessResult convert(const std::string& block_file) {
    return testing::run_process(
        {testing::bin_path("kv0dncr3")}, fake.dir(),
        {{"KV_BLOCK", fake.path(block_file)}, {"KV_KEYS", "\x01unset"}, {"KV_NOW", "\x01unset"}});
  }
  float hours(int employee) const {
    const std::string pay = fake.read_file("KVDPAY.005");
    const std::size_t at = (employee - 1) * kPay + kFirstHours;
    if (pay.size() < at + 4) return -1;
    return mbf::to_single(reinterpret_cast<const std::uint8_t*>(pay.data() + at));
  }

  testing::FakeEnv fake;
  std::string bin;
};

TEST_F(StoreLockE2E, TwoConversionsAtOnceBothCountInFull) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::ProcessResult first, second;
    std::thread a([&] { first = convert("KVBLOCK1"); });
    std::thread b([&] { second = convert("KVBLOCK2"); });
    a.join();
    b.join();
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_FALSE(fake.has_file("KVDELOG")) << fake.read_file("KVDELOG");
    int whole = 0;
    for (int e = 1; e <= kEmployees; ++e) whole += hours(e) == 2.0f * round;
    EXPECT_EQ(whole, kEmployees);
  }
}

TEST_F(StoreLockE2E, AStoreThatStaysTakenStopsTheSecondJobWithAClearMessage) {
  auto locks = platform::make_file_locks();
  auto held = locks->try_lock(fake.path("KVDLOCK.005"), "KV0CLOSE since 1988-05-08 02:10:00");
  ASSERT_TRUE(held);
  const auto start = std::chrono::steady_clock::now();
  const auto result = convert("KVBLOCK1");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result.status, 0) << result.err;  // handed on to the queue
  EXPECT_GE(waited, 4.5);
  EXPECT_LT(waited, 15);
  EXPECT_NE(result.out.find("Store 005 is in use by another job"), std::string::npos) << result.out;
  // The cause names the holder, and says to wait for it, not to look at
  // the files' permissions.
  const std::string holder = "KV0CLOSE since 1988-05-08 02:10:00, process " + std::to_string(::getpid());
  EXPECT_NE(result.err.find("in use by another job: " + holder), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Let that job end first"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("may read and write"), std::string::npos) << result.err;
  EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 25), "PROG kv0dncr3  ERROR   70");
  EXPECT_FALSE(fake.has_file("KVDPAY.005"));

  held.reset();
  EXPECT_EQ(convert("KVBLOCK2").status, 0);
  EXPECT_EQ(hours(kEmployees), 1.0f);
}

// An extension that is a bad file name stops every job that locks the store
// with the bad file name (64), before any lock file is looked for.
TEST_F(StoreLockE2E, AnExtensionThatIsABadFileNameIsError64InEveryJob) {
  Block block = load_block(fake.files(), fake.path("KVBLOCK1"));
  block.store_table[5][7] = "0/5";
  block.poll_date = "0507";
  block.year_text = "1988";
  save_block(fake.files(), fake.path("KVBLOCK1"), block);
  for (const char* program : {"kv0dncr3", "kv0close", "kv0fin4", "kv0int"}) {
    SCOPED_TRACE(program);
    if (fake.has_file("KVDELOG")) std::filesystem::remove(fake.path("KVDELOG"));
    testing::run_process({testing::bin_path(program)}, fake.dir(),
                         {{"KV_BLOCK", fake.path("KVBLOCK1")}, {"KV_KEYS", ""}});
    const std::string log = fake.has_file("KVDELOG") ? fake.read_file("KVDELOG") : "";
    // The job's own error comes first (the posting and the internal totals
    // then hand on to programs this directory does not have).
    EXPECT_EQ(log.substr(0, log.find('\n')).find("ERROR   64"), 15u) << log;
  }
}

}  // namespace
}  // namespace kv
