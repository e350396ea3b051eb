// The internal totals program as the queue starts it: the real kv0int over
// real files, handing control to the posting program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "calendar/calendar_builder.h"
#include "frame/block_file.h"
#include "storefiles/internal_definition_file.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_file.h"
#include "support/fake_env.h"
#include "support/run_process.h"
#include "tools/kvblock.h"

namespace kv {
namespace {

// Sets up a block, a calendar, hourly records and two definitions for store 002, runs the real
// kv0int once, then checks the block handed on, the posted totals and the error output.
TEST(InternalTotalsProgram, QueuedRunPostsAndHandsToThePostingProgram) {
  testing::FakeEnv fake;
  const std::string bin = fake.path("bin/");
  std::filesystem::create_directory(bin);
  // The posting program: a script that keeps the block it received.
  std::ofstream(bin + "kv0fin4") << "#!/bin/sh\ncp \"$KV_BLOCK\" received.block\n";
  chmod((bin + "kv0fin4").c_str(), 0755);
  std::filesystem::copy_file(testing::bin_path("kv0int"), bin + "kv0int");

  Block block = tools::default_block(fake.dir(), bin);
  block.run_state = 2;
  block.store_number = 2;
  block.store_table[2][7] = "002";
  // Not the program kv0int starts next: control goes to kv0fin4, and this name must reach it
  // unchanged.
  block.next_program = "kv0dque";
  save_block(fake.files(), fake.path("KVBLOCK"), block);

  calendar::CalendarPlan plan;
  plan.start = {1988, 1, 1};
  plan.period_days = calendar::parse_period_list("4-4-5", 4);
  plan.business_day = days::Date{1988, 4, 9};
  fake.write_file("KVDFIN.002", calendar::build_calendar(plan));
  {
    // The enclosing braces end the lifetime of both file objects before kv0int is run on the same
    // files.
    storefiles::StoreFile hourly = storefiles::select_store_file(fake.files(), 4, fake.dir(), "002");
    for (int r = 1; r <= 24; ++r) {
      hourly.clear();
      // Field 5 totals 23 x 0.25 + 3.5 = 9.25 over the 24 records. Both values are exact in binary
      // floating point, so the posted total can be compared with plain equality.
      hourly.set_single(5, r == 12 ? 3.5F : 0.25F);
      hourly.write(r);
    }
    storefiles::InternalDefinitionFile definitions(fake.files(), fake.path("KVDINTRN.002"));
    storefiles::InternalDefinition d;
    d.file_code = '4';
    d.name = "LABOUR HRS";
    d.value_formula = "D5";
    d.condition_formula = "1";
    definitions.write(1, d);
    // A formula that fails: posted as 0, and said once on standard error.
    d.name = "BAD";
    // The plus sign has no right-hand operand. File code and condition carry over from the first
    // definition, so the value formula is all that can fail.
    d.value_formula = "D5+";
    definitions.write(2, d);
  }

  const auto result = testing::run_process({bin + "kv0int"}, fake.dir(),
                                           {{"KV_BLOCK", fake.path("KVBLOCK")},
                                            {"KV_NOW", "1988-04-10 06:00:00"},
                                            {"KV_KEYS", ""},
                                            {"KV_SCREEN_DUMP", "\x01unset"}});
  // A failing formula doesn't fail the run: the status is still 0 and the hand-off still happens.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Calculate internal file formulas for store :002"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Process complete"), std::string::npos) << result.out;
  ASSERT_TRUE(fake.has_file("received.block")) << result.out << result.err;
  const Block received = parse_block(fake.read_file("received.block"));
  EXPECT_EQ(received.store_ext, "");
  EXPECT_EQ(received.next_program, "kv0dque");
  EXPECT_EQ(received.version_tag, "6.0:00");
  storefiles::PosFile pos(fake.files(), fake.path("KVDPOS.002"));
  ASSERT_EQ(pos.record_count(), 2);
  // The name fills 10 characters inside the brackets, and the whole text is padded to 20, which is
  // why "BAD" below carries seven spaces before its bracket.
  EXPECT_EQ(pos.read(1), (storefiles::PosTotal{"[LABOUR HRS]        ", 0, 9.25}));
  EXPECT_EQ(pos.read(2), (storefiles::PosTotal{"[BAD       ]        ", 0, 0}));
  const std::string reported = "store 002: internal total 2 [BAD       ]: the value formula failed";
  ASSERT_NE(result.err.find(reported), std::string::npos) << result.err;
  // Searching again from one character past the first match must find nothing, so the message
  // appears once and not once per hourly record.
  EXPECT_EQ(result.err.find(reported, result.err.find(reported) + 1), std::string::npos) << result.err;
  EXPECT_FALSE(fake.has_file("KVDELOG"));
}

}  // namespace
}  // namespace kv
