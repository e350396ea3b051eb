// The closing job as a program in the nightly queue: kv0dque starts it after
// the posting job, it
// takes the detour through kv0rque before a period close, comes back, closes
// and hands control back to the queue, which ends at the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calendar/calendar_builder.h"
#include "frame/block_file.h"
#include "storefiles/fin_file.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

using testing::bin_path;
using testing::run_process;

TEST(CloseInTheQueue, DetourThroughTheReportQueueAndBackThenToTheMenu) {
  for (const char* name : {"kv0dque", "kv0fin4", "kv0close", "kv0rque"}) {
    if (access(bin_path(name).c_str(), X_OK) != 0) GTEST_SKIP() << name << " is not built";
  }
  testing::FakeEnv fake;
  const std::string bin = fake.path("bin/");
  std::filesystem::create_directory(bin);
  for (const char* name : {"kv0dque", "kv0fin4", "kv0close", "kv0rque"}) {
    ASSERT_EQ(symlink(bin_path(name).c_str(), (bin + name).c_str()), 0);
  }
  // The menu keeps the block and what the chain left open for it: every
  // program of the chain handed on by exec in this one process.
  std::ofstream(bin + "kv0000") << "#!/bin/sh\ncp \"$KV_BLOCK\" received.block\nfds=$(ls -l /proc/$$/fd)\necho \"$fds\" > received.fds\n";
  chmod((bin + "kv0000").c_str(), 0755);

  Block block = tools::default_block(fake.dir(), bin);
  block.store_number = 5;
  block.store_table[5][3] = "*RPT";
  block.store_table[5][7] = "005";
  save_block(fake.files(), fake.path("KVBLOCK"), block);
  calendar::CalendarPlan plan;
  plan.start = {1988, 1, 1};
  plan.period_days = calendar::parse_period_list("4-4-5", 4);
  plan.business_day = days::Date{1988, 3, 31};  // the end of period 3
  fake.write_file("KVDFIN.005", calendar::build_calendar(plan));

  auto init = run_process(
      {bin_path("kv0dque"), "--init", "stores=5", "jobs=KV0FIN4 KV0CLOSE", "poll_date=0401", "year_text=88"},
      fake.dir());
  ASSERT_EQ(init.status, 0) << init.err;
  auto result = run_process({bin + "kv0dque"}, fake.dir(),
                            {{"KV_BLOCK", fake.path("KVBLOCK")}, {"KV_NOW", "1988-04-10 06:00:00"}, {"KV_KEYS", ""}});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(fake.has_file("received.block")) << result.out << result.err;

  // Two starts of the close: the detour and the close itself.
  std::size_t starts = 0;
  for (std::size_t at = 0; (at = result.out.find("***BEGIN JOB KV0CLOSE***", at)) != std::string::npos; ++at) ++starts;
  EXPECT_EQ(starts, 2u) << result.out;
  EXPECT_LT(result.out.find("***BEGIN JOB KV0FIN4***"), result.out.find("***BEGIN JOB KV0CLOSE***")) << result.out;
  EXPECT_NE(result.out.find("Poll date is 040188"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Closing period..."), std::string::npos) << result.out;

  const Block received = parse_block(fake.read_file("received.block"));
  EXPECT_EQ(received.store_table[5][3], "RPT");
  EXPECT_EQ(received.queue_mode, 99);
  storefiles::FinFile fin(fake.files(), fake.path("KVDFIN.005"));
  EXPECT_EQ(fin.read(92).status(), ' ');  // 1 April is the business day
  EXPECT_EQ(fin.read(93).status(), 'F');
  EXPECT_NE(fake.read_file("KVDQUE").find("step=2\n"), std::string::npos);

  // Nothing the jobs opened (store files, logs, the notices of the data
  // directory) is still open in the menu; only the shell's own script is.
  std::istringstream fds(fake.read_file("received.fds"));
  for (std::string line; std::getline(fds, line);) {
    if (line.find(bin + "kv0000") != std::string::npos) continue;
    EXPECT_EQ(line.find(fake.dir()), std::string::npos) << line;
    EXPECT_EQ(line.find("anon_inode"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kv
