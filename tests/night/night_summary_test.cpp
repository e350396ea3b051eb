#include "night/night_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace kv::night {
namespace {

using ::testing::HasSubstr;

// A store's row ends with why it did not finish, however long the cause
// (a poller's set-up fault names the entries, the line and its port), and
// the next row starts on a line of its own.
TEST(NightSummary, ARowKeepsItsWholeCauseOnItsOwnLine) {
  NightConfig config;
  config.poll_date = "0105";
  config.year_text = "1988";
  StoreNight failed;
  failed.store = 1;
  failed.ext = "001";
  failed.calls = 2;
  failed.poll_result = "N";
  const std::string cause = "poll failed: No tables to poll: the poll list has no tables from entry 16 on; entries "
                            "1-15 are fetched only when the table index is built (line 1 of the night's lines, "
                            "rfc2217://127.0.0.1:37825)";
  failed.stop(cause);
  StoreNight next = failed;
  next.store = 2;
  next.ext = "002";

  std::istringstream rows(night_summary(config, {failed, next}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[1], ::testing::EndsWith(" night"));
  EXPECT_THAT(lines[2], ::testing::StartsWith("    1 001  N    1,2 "));
  EXPECT_THAT(lines[2], ::testing::EndsWith("not finished: " + cause));
  EXPECT_THAT(lines[3], ::testing::StartsWith("    2 002 "));
  EXPECT_THAT(lines[3], HasSubstr(cause));
}

}  // namespace
}  // namespace kv::night
