// The table 5 print utility (run state 0).
#include "convert/table5_utility.h"

#include <gtest/gtest.h>

#include "convert_fixture.h"

namespace kv::convert::test {
namespace {

class Table5UtilityTest : public ConvertFixture {
 protected:
  // The base fixture has filled the block before this body runs. Replacing it drops those values,
  // so the store, directory and option checked below come from the run itself.
  Table5UtilityTest() {
    block = Block{};  // started by hand: an empty block, run state 0
    table(5, 21,
          {Rec(21).at(7, "00012").at(13, "000004100"),
           Rec(21).at(7, "00057").at(13, "012345678").at(22, "D").name(23, "NET SALES", 20)});
  }
};

// The keys answer three prompts in turn: store number, drive, and whether to print. An empty
// answer to the drive prompt is accepted.
TEST_F(Table5UtilityTest, ListsTheTableOnTheScreenAndThePrinter) {
  fake.keys.push_script("5{ENTER}{ENTER}Y{ENTER}");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(fake.launcher.calls.empty());
  EXPECT_EQ(block.store_ext, "005");
  EXPECT_EQ(block.labour_option, "Y");
  const std::string screen = transcript();
  EXPECT_NE(screen.find("        NCR Utility 1 - print table 5 (sys financial) descriptors \n\n\n\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("    Enter 3 digit store number : 5\n"), std::string::npos);
  EXPECT_NE(screen.find("Table 5 width :  21 \n"), std::string::npos);
  // Amounts are in cents: 000004100 prints as 41.00. The D at position 22 of the second record
  // does not make its amount negative.
  const std::string lines =
      "     1                  $     41.00     12\n"
      "     2 NET SALES        $123,456.78     57\n";
  EXPECT_NE(screen.find(lines + "End of Table\n"), std::string::npos) << screen;
  // The printer gets only the table lines, each ended by CR LF; the closing line stays on the
  // screen.
  EXPECT_EQ(fake.printer.output,
            "     1                  $     41.00     12\r\n"
            "     2 NET SALES        $123,456.78     57\r\n");
  // The banner is black on white.
  const int banner_row = 1;
  // Eight blanks come before the banner text, so column 9 holds its first letter, while column 7
  // lies in the margin and keeps the normal colours.
  EXPECT_EQ(fake.screen.cell(banner_row, 9).attr, 0x70);
  EXPECT_EQ(fake.screen.cell(banner_row, 7).attr, 0x07);
}

TEST_F(Table5UtilityTest, PrinterAnswerNListsOnTheScreenOnly) {
  // A lower case answer is accepted.
  fake.keys.push_script("5\r\rn\r");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(fake.printer.output, "");
  EXPECT_NE(transcript().find("End of Table"), std::string::npos);
}

TEST_F(Table5UtilityTest, TheDriveLetterBecomesTheDataDirectory) {
  // Only the first letter of the drive answer counts: the b is dropped and a colon added.
  fake.keys.push_script("5{ENTER}ab{ENTER}{ENTER}");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(block.data_dir, "a:");
  EXPECT_TRUE(fake.has_file("A:KVDINDX.005"));  // looked for there (and so created)
}

TEST_F(Table5UtilityTest, BackspaceRemovesTheLastKey) {
  // Without the backspace the answer would be 59 and the extension 059.
  fake.keys.push_script("59{BS}{ENTER}{ENTER}{ENTER}");
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(block.store_ext, "005");
}

TEST_F(Table5UtilityTest, AnErrorOtherThanOverflowEndsTheUtilityQuietly) {
  fake.keys.push_script("5{ENTER}{ENTER}y{ENTER}");
  // In a conversion the same printer error is logged and the next program launched; here the
  // listing just stops, with neither.
  fake.printer.fail_next(1, 25);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(transcript().find("End of Table"), std::string::npos);
  EXPECT_FALSE(fake.has_file("KVDELOG"));
  EXPECT_TRUE(fake.launcher.calls.empty());
}

// Adding 1000 supplies the leading zeros: 5 becomes 1005 and gives 005, and an empty answer gives
// 1000 and so 000. Longer numbers lose their front digits: 1234 becomes 2234 and gives 234.
TEST(UtilityStoreExt, LastThreeDigitsOfTheNumberPlus1000) {
  const std::pair<const char*, const char*> cases[] = {{"5", "005"}, {"12", "012"}, {"1234", "234"}, {"", "000"}};
  for (const auto& [answer, ext] : cases) EXPECT_EQ(utility_store_ext(answer), ext) << answer;
}

}  // namespace
}  // namespace kv::convert::test
