// The return leg of a night's chain: the block into the night's file, and a
// file that cannot be written told apart from a chain that did not come back.
#include <gtest/gtest.h>

#include "frame/block_file.h"
#include "night/night_supervisor.h"
#include "queue/night_command.h"
#include "support/fake_env.h"

namespace kv::tools {
namespace {

TEST(NightReturn, WritesTheBlockOrSaysTheNightsOwnFileFailed) {
  testing::FakeEnv fake;
  Block block;
  block.store_number = 3;
  EXPECT_EQ(run_night_return(fake.env, block, fake.path("step.return")), 0);
  EXPECT_EQ(load_block(fake.files(), fake.path("step.return")).store_number, 3);
  // The night's directory gone or full: not the chain's failure.
  EXPECT_EQ(run_night_return(fake.env, block, fake.path("gone/step.return")), night::kNightFilesFailed);
}

TEST(NightOperands, StoresOnlyWithAgainAndTheDateAsYYYYMMDD) {
  std::ostringstream err;
  NightCommand again;
  again.again = true;
  EXPECT_TRUE(read_night_operands({"night", "3", "12"}, again, err));
  EXPECT_EQ(again.stores, (std::vector<int>{3, 12}));
  for (const auto& [operands, date, is_again] :
       std::vector<std::tuple<std::vector<std::string>, std::string, bool>>{{{"night", "3"}, "", false},
                                                                            {{"night", "33"}, "", true},
                                                                            {{"night", "x"}, "", true},
                                                                            {{"night"}, "1988014", true},
                                                                            {{"night"}, "1988-01-04", false}}) {
    NightCommand command;
    command.again = is_again;
    command.date = date;
    err.str("");
    EXPECT_FALSE(read_night_operands(operands, command, err)) << date;
    EXPECT_FALSE(err.str().empty());
  }
}

}  // namespace
}  // namespace kv::tools
