/*
 * Drives PosTotals::possub, which posts a named count and amount into the totals file, and checks
 * both the file and the caller's variables. Those variables are passed by reference and changed by
 * the call, so the tests set them again before reusing them. The fixture seeds the file with known
 * records, posts through a PosTotals on the same fake directory, then decodes the file afresh to
 * see which record changed. The mode variable carries state from one call to the next, and the
 * index of names is kept inside the PosTotals object until mode R drops it.
 */
#include "storefiles/possub.h"

#include <gtest/gtest.h>

#include "base/fixed_text.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "storefiles/pos_file.h"
#include "support/fake_env.h"

namespace kv::storefiles {
namespace {

// The single nearest to 0.00001, widened, and not the double 0.00001. The amounts are compared
// with exact equality, so the difference between the two would show.
constexpr double kNudge = static_cast<double>(0.00001f);

class PossubTest : public ::testing::Test {
 protected:
  PosTotals totals(PossubForm form = PossubForm::Conversion) {
    return PosTotals(fake.files(), fake.dir(), "005", form);
  }
  std::vector<storefiles::PosTotal> records() const {
    const std::string bytes = fake.read_file("KVDPOS.005");
    std::vector<storefiles::PosTotal> out;
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32)
      out.push_back(storefiles::decode_pos_record(bytes.data() + at));
    return out;
  }
  void seed(const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto& n : names) {
      char record[32];
      // Each seeded record gets count 1 and amount 2, so a test that posts another count can tell
      // the updated record from the untouched ones.
      storefiles::encode_pos_record({n, 1, 2}, record);
      bytes.append(record, 32);
    }
    fake.write_file("KVDPOS.005", bytes);
  }

  kv::testing::FakeEnv fake;
};

TEST_F(PossubTest, NewTotalThenReplaceChangesTheCallersVariables) {
  auto pos = totals();
  std::string name = "Total Labor $ 1", mode;
  float count = 3;
  double amount = 12.34;
  pos.possub(name, count, amount, mode);
  EXPECT_EQ(name, "Total Labor $ 1     ");  // padded to 20, kept
  EXPECT_EQ(amount, 12.34 + kNudge);        // increased, kept
  EXPECT_EQ(count, 3);

  const std::string bytes = fake.read_file("KVDPOS.005");
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes.substr(0, 20), "Total Labor $ 1     ");
  const auto count_bytes = mbf::from_single(3);
  const auto amount_bytes = mbf::from_double(12.34 + kNudge);
  EXPECT_EQ(bytes.substr(20, 4), std::string(count_bytes.begin(), count_bytes.end()));
  EXPECT_EQ(bytes.substr(24, 8), std::string(amount_bytes.begin(), amount_bytes.end()));

  // The name is given unpadded again, yet it finds the padded record. This time the total exists,
  // so the call replaces its figures and clears the caller's name, count and amount.
  name = "Total Labor $ 1";
  count = 5;
  amount = 1;
  pos.possub(name, count, amount, mode);
  EXPECT_EQ(name, " ");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(amount, 0);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].count, 5);
  EXPECT_EQ(records()[0].amount, 1 + kNudge);
}

TEST_F(PossubTest, AddModeLastsUntilTheFirstUpdateOfAnExistingTotal) {
  auto pos = totals();
  std::string mode = "A";
  // Name, count and amount are copies, so what possub does to them is lost after each post. Only
  // mode is shared between the calls, which is what the test follows.
  auto post = [&](const std::string& n, float c, double a) {
    std::string name = n;
    pos.possub(name, c, a, mode);
  };
  post("Reset Counter 1", 10, 1);
  EXPECT_EQ(mode, "A");  // a new total leaves the mode as it is
  post("Reset Counter 1", 10, 1);
  EXPECT_EQ(mode, "");
  EXPECT_EQ(records()[0].count, 20);
  // The small increase is added at every post, so the sum of two posts holds it twice.
  EXPECT_EQ(records()[0].amount, (1 + kNudge) + (1 + kNudge));
  post("Reset Counter 1", 7, 0);  // the same mode variable now replaces
  EXPECT_EQ(records()[0].count, 7);
  EXPECT_EQ(records()[0].name, "Reset Counter 1     ");
}

TEST_F(PossubTest, ThePlaceholderRecordIsOverwrittenByTheFirstName) {
  seed({storefiles::kPosPlaceholderName});
  auto pos = totals();
  std::string name = "NET SALES 3", mode;
  float count = 4;
  double amount = 9;
  pos.possub(name, count, amount, mode);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].name, "NET SALES 3         ");
  EXPECT_EQ(records()[0].count, 4);
}

// Every total is found at its own record, whatever the records before it
// hold; only the placeholder itself is left out, and a new name takes the
// record after the last total (a placeholder at the end included).
TEST_F(PossubTest, TotalsKeepTheirRecordNumbersAroundPlaceholders) {
  const std::string placeholder = storefiles::kPosPlaceholderName;
  struct Case {
    std::vector<std::string> file;
    std::string name;
    std::size_t record;  // where the name's count lands, from 1
    std::size_t records_after;
  };
  // A name that merely begins like the placeholder, or contains part of it, is an ordinary total.
  // A placeholder between totals keeps its record and is not reused, so NEW goes to record 4 after
  // A, placeholder, B, but to record 2 when the placeholder comes last.
  const std::vector<Case> cases = {
      {{"file not", "CHARGE 7"}, "CHARGE 7", 2, 2},
      {{"file not", "CHARGE 7"}, "file not", 1, 2},
      {{"file not", "CHARGE 7"}, "[LABOUR HRS]", 3, 3},
      {{"my file not found", "B"}, "B", 2, 2},
      {{"A", placeholder, "B"}, "B", 3, 3},
      {{"A", placeholder, "B"}, "NEW", 4, 4},
      {{"A", placeholder}, "NEW", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " after " + c.file.back());
    seed(c.file);
    auto pos = totals();
    std::string name = c.name, mode;
    float count = 9;
    double amount = 0;
    pos.possub(name, count, amount, mode);
    const auto r = records();
    ASSERT_EQ(r.size(), c.records_after);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].count, i + 1 == c.record ? 9 : 1) << "record " << i + 1;
    EXPECT_EQ(r[c.record - 1].name, fixed_width(c.name, 20));
  }
}

TEST_F(PossubTest, NamesMatchOnTheirFirst20CharactersAndTheFirstDuplicateWins) {
  seed({"A", "Twenty five character nm", "Twenty five character nm"});
  auto pos = totals();
  // The first 20 characters, "Twenty five characte", equal those of the seeded names; the rest is
  // ignored.
  std::string name = "Twenty five characteXXXXX", mode;
  float count = 8;
  double amount = 0;
  pos.possub(name, count, amount, mode);
  const auto r = records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].count, 8);
  EXPECT_EQ(r[2].count, 1);  // the second occurrence is never updated
  EXPECT_EQ(r[1].name, "Twenty five characte");
}

TEST_F(PossubTest, ModeRClosesAndForgetsTheIndex) {
  auto pos = totals();
  std::string name = "X", mode;
  float count = 1;
  double amount = 0;
  pos.possub(name, count, amount, mode);
  EXPECT_TRUE(pos.loaded());
  name = "Y";
  mode = "R";
  // With mode R the call drops the index and returns without posting, so Y never reaches the file.
  pos.possub(name, count, amount, mode);
  EXPECT_FALSE(pos.loaded());
  EXPECT_EQ(records().size(), 1u);  // nothing posted
}

TEST_F(PossubTest, TheIndexHoldsAtMost1000Names) {
  std::vector<std::string> names;
  for (int i = 1; i <= 1000; ++i) names.push_back("T" + std::to_string(i));
  names.push_back(storefiles::kPosPlaceholderName);  // not indexed
  seed(names);
  auto pos = totals();
  std::string name = "T1000", mode;
  float count = 5;
  double amount = 0;
  pos.possub(name, count, amount, mode);  // the 1000th name is found
  EXPECT_EQ(records()[999].count, 5);
  // The index is already full with 1000 names, so adding a new one fails, while the update of
  // T1000 just before succeeded.
  name = "T1001";
  try {
    pos.possub(name, count, amount, mode);
    FAIL() << "the 1001st name was accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }

  // Replacing the placeholder makes all 1001 records count. The error now comes from loading the
  // file, so even the existing name T1 cannot be posted. It is raised by the first possub and not
  // by the constructor, which runs outside the try.
  names.back() = "T1001";  // 1001 names in the file
  seed(names);
  auto full = totals();
  name = "T1";
  try {
    full.possub(name, count, amount, mode);
    FAIL() << "a file of 1001 names was loaded";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }
}

TEST_F(PossubTest, InternalTotalsVariantSkipsEmptyNamesAndRoundsToCents) {
  auto pos = totals(PossubForm::InternalTotals);
  std::string name, mode = " ";
  float count = 0;
  double amount = 5;
  pos.possub(name, count, amount, mode);
  EXPECT_FALSE(fake.has_file("KVDPOS.005"));  // no effect at all
  EXPECT_EQ(amount, 5);

  name = "[Food cost]";
  // 0.125 is exact in binary, so this is a true half cent. The stored amount is exactly 0.13,
  // without the small increase the other form adds.
  amount = 0.125;
  pos.possub(name, count, amount, mode);
  EXPECT_EQ(records()[0].amount, 0.13);
  EXPECT_EQ(records()[0].name, "[Food cost]         ");
}

// 0.125 is 12.5 cents and must give 13; rounding halves to even would give 12. The negative cases
// mirror the positive ones.
TEST(RoundToCents, HalvesAwayFromZero) {
  const std::pair<double, double> cases[] = {
      {0.125, 0.13}, {-0.125, -0.13}, {12.344, 12.34}, {12.346, 12.35}, {-12.346, -12.35},
      {0, 0},        {2.5, 2.5},      {0.004, 0},      {-0.005, -0.01}, {100.0049, 100},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_DOUBLE_EQ(round_to_cents(in), out);
  }
}

}  // namespace
}  // namespace kv::storefiles
