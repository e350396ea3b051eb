// kvintdef: the definitions text, its mistakes and the file it writes.
#include "tools/kvintdef.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace kv::tools {
namespace {

TEST(IntDef, TotalsWithTheirFilesNamesAndFormulas) {
  // The result is keyed by total number, so gaps are allowed. The kind of file is a word or a
  // digit and becomes a one-character code: hourly is 4, items is 3, off is 0. The quote inside
  // the comment must not open a string.
  const auto totals = parse_internal_definitions(
      "# labour and one PLU group\n"
      "  # indented comment \"with a quote\n"
      "total 1 hourly \"LABOUR HRS\" value=\"D5\"\n"
      "total 3 items \"BURGERS\" value=\"D4\" when=\"D2≥100 ∩ D2<200\" note=\"PLU 100-199\"\n"
      "total 7 5 \"ZERO\" value=\"0\" select=\"NONE\"\n"
      "total 8 off \"OLD\" value=\"'a'≡D1\" when=\"D1╪'x'\"\n");
  ASSERT_EQ(totals.size(), 4u);
  const auto& labour = totals.at(1);
  EXPECT_EQ(labour.file_code, '4');
  EXPECT_EQ(labour.name, "LABOUR HRS");
  EXPECT_EQ(labour.value_formula, "D5");
  EXPECT_EQ(labour.condition_formula, "1");  // every record by default
  const auto& burgers = totals.at(3);
  EXPECT_EQ(burgers.file_code, '3');
  // Each mathematical sign is stored as a single byte, here F2 for ≥ and EF for ∩. The literal is
  // split because the digits of 100 would otherwise continue the hex escape.
  EXPECT_EQ(burgers.condition_formula,
            "D2\xF2"
            "100 \xEF D2<200");
  EXPECT_EQ(burgers.description, "PLU 100-199");
  EXPECT_EQ(totals.at(7).file_code, '5');
  EXPECT_EQ(totals.at(7).selection, "NONE");
  EXPECT_EQ(totals.at(8).file_code, '0');
  EXPECT_EQ(totals.at(8).value_formula,
            "'a'\xF0"
            "D1");
  EXPECT_EQ(totals.at(8).condition_formula, "D1\xD8'x'");
}

TEST(IntDef, MistakesNameTheirLine) {
  // Several cases sit just past a limit: totals run from 1 to 100, a name holds 10 characters and
  // ELEVEN CHRS has 11, and a formula holds 50 while eighteen D1 joined by seventeen plus signs
  // make 53. The € sign is refused where ≥ and ∩ are accepted.
  const char* cases[] = {
      "total 0 hourly \"X\" value=\"1\"",
      "total 101 hourly \"X\" value=\"1\"",
      "total 1 cellar \"X\" value=\"1\"",
      "total 1 hourly X value=\"1\"",
      "total 1 hourly \"ELEVEN CHRS\" value=\"1\"",
      "total 1 hourly \"X\"",
      "total 1 hourly \"X\" value=\""
      "D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1+D1"
      "\"",
      "total 1 hourly \"X\" value=\"1\" colour=\"red\"",
      "total 1 hourly \"X\" value=\"1\" when",
      "total 1 hourly \"X\" value=\"1€\"",
      "total 1 hourly \"X\" value=\"unclosed",
      "field 1",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      parse_internal_definitions(std::string("\n") + text + "\n");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind("line 2:", 0), 0u) << e.what();
    }
  }
  // A number given twice is an error; the second line does not replace the first.
  EXPECT_THROW(parse_internal_definitions("total 2 hourly \"A\" value=\"1\"\ntotal 2 hourly \"B\" value=\"2\"\n"),
               std::invalid_argument);
}

TEST(IntDef, ProgramReplacesTheFileAndSwitchesOffTheGaps) {
  testing::MemoryFileSystem fs;
  // The old file is longer than the new one, so the size check below fails if old records are left
  // behind the new ones.
  fs.set("/d/KVDINTRN.005", std::string(221 * 9, 'x'));
  fs.set("/defs.txt", "total 3 hourly \"HOURS\" value=\"D5\"\n");
  std::ostringstream out, err;
  ASSERT_EQ(run_kvintdef(fs, {"--data-dir", "/d/", "--ext", "005", "/defs.txt"}, out, err), 0) << err.str();
  const std::string file = *fs.get("/d/KVDINTRN.005");
  // The record number is the total number, so defining only total 3 still takes three records.
  ASSERT_EQ(file.size(), 3u * 221u);
  // A gap is a record with code 0, which means off, and spaces for the rest.
  EXPECT_EQ(file.substr(0, 221), "0" + std::string(220, ' '));
  // Record 3 starts at 2 * 221 = 442, with the code first and then the name padded to 10.
  EXPECT_EQ(file.substr(442, 11), "4HOURS     ");
  // The value formula starts 111 bytes into the record and the condition 161 bytes, each 50 wide.
  // The condition is the default 1, because the definition gave none.
  EXPECT_EQ(file.substr(442 + 111, 50), "D5" + std::string(48, ' '));
  EXPECT_EQ(file.substr(442 + 161, 50), "1" + std::string(49, ' '));
  EXPECT_EQ(out.str(), "/d/KVDINTRN.005: 1 internal totals in 3 records\n");

  EXPECT_EQ(run_kvintdef(fs, {"--data-dir", "/d/", "--ext", "005", "/missing.txt"}, out, err), 1);
  EXPECT_EQ(run_kvintdef(fs, {"--ext", "005"}, out, err), 2);
  // A definitions file that can be read but not parsed gives 2, unlike the missing one above.
  fs.set("/bad.txt", "total 1 hourly\n");
  EXPECT_EQ(run_kvintdef(fs, {"--data-dir", "/d/", "--ext", "005", "/bad.txt"}, out, err), 2);
  EXPECT_EQ(run_kvintdef(fs, {"--help"}, out, err), 0);
}

// A formula that fails on every record is refused with its line, the
// character where it fails and why, and nothing is written; --force writes
// it with a warning.
TEST(IntDef, FormulasThatCannotWorkAreRefusedUnlessForced) {
  struct Case {
    std::string definitions;
    const char* said;  // "" when the formulas are sound
  };
  std::string many;  // 49 totals of 10 operands on one file: the 50th runs out of slots
  for (int r = 1; r <= 50; ++r) {
    many += "total " + std::to_string(r) + " hourly \"T" + std::to_string(r) +
            "\" value=\"D1+D2+D3+D4+D5+D6+D7+D8+D9+D10\" when=\"\"\n";
  }
  // Positions count from 1 and, for an operator, point at the operator itself: in D4/0 the
  // division is character 3, in 2*D1 the multiplication is character 2. In the long formula nine
  // operands with their plus signs take 27 characters, so character 28 is where D10 begins.
  const std::vector<Case> cases = {
      {"total 1 hourly \"H\" value=\"D5+\"\n",
       "line 1: total 1: the value formula \"D5+\" fails at character 3: an operator without two operands"},
      {"# sales\ntotal 2 items \"B\" value=\"D4\" when=\"(D3=1\"\n",
       "line 2: total 2: the condition \"(D3=1\" fails at character 1: a ( without its )"},
      {"total 1 items \"B\" value=\"D4/0\"\n", "fails at character 3: divides by zero or by a text"},
      // Field 1 of a sales item is its name, a text.
      {"total 1 items \"B\" value=\"2*D1\"\n", "fails at character 2: multiplies, raises, ands or ors by a text"},
      {"total 1 items \"B\" value=\"D4≥1∩D5\"\n", ""},
      {"total 1 items \"B\" value=\"D4/D5\"\n", ""},
      {many.c_str(),
       "line 50: total 50: the value formula \"D1+D2+D3+D4+D5+D6+D7+D8+D9+D10\" fails at character 28: "
       "more than 500 operands on one store file"},
      // Totals the job never computes on a store file have slots of their own.
      {many.substr(many.find("total 2 ")) + "total 51 hourly \"X\" value=\"D1+D2+D3+D4+D5+D6+D7+D8+D9+D10\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definitions);
    // A new file system for each case, so that a file written by an earlier forced run cannot be
    // mistaken for this one's.
    testing::MemoryFileSystem fs;
    fs.set("/defs.txt", c.definitions);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"--data-dir", "/d/", "--ext", "005", "/defs.txt"};
    const int status = run_kvintdef(fs, args, out, err);
    // Sound formulas must also pass without a warning, and the checks of a refusal below do not
    // apply to them.
    if (std::string(c.said).empty()) {
      EXPECT_EQ(status, 0) << err.str();
      EXPECT_EQ(err.str(), "");
      continue;
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    EXPECT_FALSE(fs.get("/d/KVDINTRN.005"));

    std::ostringstream forced_out, forced_err;
    std::vector<std::string> forced = args;
    // The other arguments stay the same, so the option alone turns the refusal into a written
    // file. Separate streams keep the first run's message from satisfying the check.
    forced.insert(forced.begin(), "--force");
    EXPECT_EQ(run_kvintdef(fs, forced, forced_out, forced_err), 0) << forced_err.str();
    // The forced run repeats the same message in full and adds what becomes of the formula.
    EXPECT_NE(forced_err.str().find(std::string(c.said) + " (written anyway: it counts as 0)"), std::string::npos)
        << forced_err.str();
    EXPECT_TRUE(fs.get("/d/KVDINTRN.005"));
  }
}

}  // namespace
}  // namespace kv::tools
