// kvfinsetup: the set-up text, the POS total names it resolves and the two
// files it writes.
#include "tools/kvfinsetup.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

// A total's number is its position here counted from 1, and names are padded to 20 characters. NET
// SALES 3 is therefore total 6.
const std::vector<std::string> kNames = {
    "Total Labor Hours 1 ", "Total Labor $ 1     ", "Total Trans From Hou",
    "Reset Counter 1     ", "Transaction Counter ", "NET SALES 3         ",
};

TEST(FinSetup, FieldsAndPostsResolveTheirTotals) {
  const FinSetup setup = parse_fin_setup(
      "# demo\n"
      "field 1 \"NET SALES\" os=Y sign=D pct=100\n"
      "field 26 \"LABOR HOURS\"   # comment\n"
      "field 40 \"HALF\" pct=50\n"
      "post 1 + A \"NET SALES*\"\n"
      "post 5 + C \"Transaction Counter 1\"\n"
      "post 26 - A #1\n"
      "\n",
      kNames);
  // The result has all 85 fields however few the text mentions, and field n sits at index n - 1.
  ASSERT_EQ(setup.definitions.size(), 85u);
  EXPECT_EQ(setup.definitions[0].name, "NET SALES");
  EXPECT_EQ(setup.definitions[0].over_short_flag, 'Y');
  EXPECT_EQ(setup.definitions[0].over_short_sign, 'D');
  EXPECT_EQ(setup.definitions[39].percentage, 50);
  EXPECT_EQ(setup.definitions[1].name, "DEPOSIT");  // untouched fields keep their standard definition
  ASSERT_EQ(setup.instructions.size(), 3u);
  // The three posts name their total in three ways: a prefix ending in *, a full name, and # with
  // the number. NET SALES* finds entry 6, and a 21-character name still finds entry 5.
  EXPECT_EQ(setup.instructions[0], (storefiles::Instruction{1, '+', 6, 'A', "          "}));
  EXPECT_EQ(setup.instructions[1], (storefiles::Instruction{5, '+', 5, 'C', "          "}));  // name cut to 20
  EXPECT_EQ(setup.instructions[2], (storefiles::Instruction{26, '-', 1, 'A', "          "}));
}

TEST(FinSetup, MistakesNameTheirLine) {
  // Field numbers run from 1 to 85, so 0 and 86 are the nearest wrong ones.
  const char* cases[] = {
      "post 1 + A \"NO SUCH TOTAL\"\n",
      "post 86 + A #1\n",
      "post 1 * A #1\n",
      "post 1 + X #1\n",
      "post 1 + A\n",
      "field 0 \"X\"\n",
      "field 1 NAME\n",
      "field 1 \"X\" os=Q\n",
      "field 1 \"X\" pct=abc\n",
      "field 1 \"unclosed\n",
      "total 1\n",
  };
  for (const char* text : cases) {
    try {
      parse_fin_setup(std::string("\n") + text, kNames);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind("line 2", 0), 0u) << e.what();
    }
  }
}

TEST(FinSetup, ProgramWritesBothFilesFromTheStoresPosTotals) {
  testing::MemoryFileSystem fs;
  {
    // Here NET SALES 3 is record 1 of the store's own POS file, so the post must resolve to 1 and
    // not to its place in kNames.
    storefiles::PosFile pos(fs, "/d/KVDPOS.005");
    pos.write(1, {"NET SALES 3", 143, 2315.75});
  }
  fs.set("/setup.txt", "field 1 \"NET SALES\" os=Y\npost 1 + A \"NET SALES 3\"\n");
  std::ostringstream out, err;
  ASSERT_EQ(run_kvfinsetup(fs, {"--data-dir", "/d/", "--ext", "005", "/setup.txt"}, out, err), 0) << err.str();
  // One field line still writes the full set of definitions, 42 bytes each.
  EXPECT_EQ(fs.get("/d/KVDDFINA.005")->size(), 85u * 42u);
  // One instruction is 16 bytes: two numbers with the low byte first, around the sign, then the
  // letter and ten spaces. The literal is split because the A would otherwise be read as part of
  // the hex escape, and the length 6 is given because of the zero bytes.
  EXPECT_EQ(*fs.get("/d/KVDDFINB.005"), std::string("\x01\x00+\x01\x00"
                                                    "A",
                                                    6) +
                                            std::string(10, ' '));
  EXPECT_EQ(out.str(), "/d/KVDDFINA.005: 85 field definitions\n/d/KVDDFINB.005: 1 instructions\n");

  // An unreadable set-up file gives 1, a command line without one gives 2.
  EXPECT_EQ(run_kvfinsetup(fs, {"--data-dir", "/d/", "--ext", "005", "/missing.txt"}, out, err), 1);
  EXPECT_EQ(run_kvfinsetup(fs, {"--ext", "005"}, out, err), 2);
  EXPECT_EQ(run_kvfinsetup(fs, {"--help"}, out, err), 0);
}

}  // namespace
}  // namespace kv::tools
