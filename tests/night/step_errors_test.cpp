// A step's own record of its errors, and the words the night makes of it.
#include "night/step_errors.h"

#include <gtest/gtest.h>

namespace kv::night {
namespace {

TEST(StepErrors, EachEntryInTheWordsOfTheSummary) {
  const auto errors = parse_step_errors(
      "program KV0CLOSE\nerror 61\nline 1400\noperation CLOSE DAY\ncause disk full writing KVDFIN.001.HLD\nend\n"
      "program KV0PNCR3\nerror 0\nline 0\ncause Dial failed: no carrier detect 50 seconds after the dial\nend\n"
      "program KV0DNCR3\nerror 5\nli");  // cut by a power failure
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(error_words(errors[0]),
            "KV0CLOSE error 61 (Disk full) at line 1400: disk full writing KVDFIN.001.HLD (operation: CLOSE DAY)");
  EXPECT_EQ(error_words(errors[1]), "KV0PNCR3: Dial failed: no carrier detect 50 seconds after the dial");
  EXPECT_EQ(error_words(errors[2]), "KV0DNCR3 error 5 (Illegal function call)");
  EXPECT_TRUE(parse_step_errors("").empty());
}

}  // namespace
}  // namespace kv::night
