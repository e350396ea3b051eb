// Which tables a conversion converts: only those this day's poll received,
// by the store's stamped polled-table flags and its poll list. A table file
// an earlier day's poll left is never converted as this day's.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert_fixture.h"
#include "storefiles/mbf.h"

namespace kv::convert::test {
namespace {

constexpr std::size_t kSetup = 340;

// KVD055 with table 5 at entry 16 and table 25 at entry 17, selector 1.
std::string poll_setup() {
  std::string file(5 * kSetup, ' ');
  for (auto [entry, table] : {std::pair{16, 5}, std::pair{17, 25}}) {
    const auto bytes = mbf::from_integer(static_cast<std::int16_t>(table));
    const std::size_t at = 3 * kSetup + 10 * static_cast<std::size_t>(entry - 1);
    file.replace(at, 10, std::string(10, '\0'));
    file[at] = static_cast<char>(bytes[0]);
    file[at + 1] = static_cast<char>(bytes[1]);
  }
  file[4 * kSetup + 300] = '1';
  return file;
}

// Flags with "X" at these positions and the poll day at 41-48 (none: "").
std::string flags(std::initializer_list<int> marked, const std::string& day) {
  std::string f(60, '0');
  for (int p : marked) f[static_cast<std::size_t>(p - 1)] = 'X';
  if (!day.empty()) f.replace(40, 8, day);
  return f;
}

struct Case {
  const char* name;
  std::string flags;
  bool counters;  // table 5 converted
  bool hours;     // table 25 converted
  const char* listed;
};

class TableSelectionTest : public ConvertFixture, public ::testing::WithParamInterface<Case> {
 protected:
  TableSelectionTest() {
    table(5, 21, {Rec(21).at(9, "0007").at(13, "000212")});
    Rec hour(23);
    hour.at(1, "11").at(5, "0020").at(9, "0025000B");
    table(25, 23, {Rec(23).at(1, "99"), hour, Rec(23).at(1, "12")});  // 138 characters: long enough
    fake.write_file("KVD055.005", poll_setup());
    block.poll_date = "0507";
    block.year_text = "1988";
  }
  bool posted(const std::string& name) const {
    const auto totals = pos();
    return std::any_of(totals.begin(), totals.end(), [&](const auto& t) { return t.name.rfind(name, 0) == 0; });
  }
};

TEST_P(TableSelectionTest, ConvertsOnlyWhatThisDaysPollReceived) {
  block.polled_flags[5] = GetParam().flags;
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(fake.has_file("KVDELOG")) << fake.read_file("KVDELOG");
  EXPECT_EQ(posted("Transaction Counter"), GetParam().counters);
  EXPECT_EQ(posted("Total Labor Hours 1"), GetParam().hours);
  EXPECT_EQ(fake.has_file("KVDHOUR.005"), GetParam().hours);
  const std::string line =
      std::string("Tables not received by the poll of 19880507, not converted: ") + GetParam().listed;
  EXPECT_EQ(transcript().find(line) != std::string::npos, *GetParam().listed != '\0') << transcript();
}

INSTANTIATE_TEST_SUITE_P(Convert, TableSelectionTest,
                         ::testing::Values(Case{"BothReceived", flags({16, 17}, "19880507"), true, true, ""},
                                           Case{"OnlyTheHours", flags({17}, "19880507"), false, true, "5"},
                                           Case{"OnlyTheCounters", flags({16, 35}, "19880507"), true, false, "25"},
                                           // Flags that keep no poll day: every table file, as always.
                                           Case{"FlagsWithoutAPollDay", flags({}, ""), true, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that would convert nothing (flags of the day before: this day's
// poll received no table) posts nothing and stops through its error path,
// with the tables not received in the error log; the night's stamp is not
// written, so the night never takes the conversion as done.
TEST_F(TableSelectionTest, NoTableOfThisDaysPollIsAnErrorBeforeAnythingIsWritten) {
  for (const std::string& f : {flags({16, 17}, "19880506"), flags({}, "19880507")}) {
    SCOPED_TRACE(f);
    block.polled_flags[5] = f;
    block.store_ext.clear();
    fake.write_file("KVDELOG", "");
    fake.env.night_step = "19880507-05-KV0DNCR3";
    fake.launcher.calls.clear();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fake.read_file("KVDELOG").substr(0, 33), "PROG kv0dncr3  ERROR   53  LINE  ");
    EXPECT_NE(fake.read_file("KVDELOG").find("no register table to convert: the poll of 19880507 received none of "
                                             "store 005 (not received: 5 25)"),
              std::string::npos)
        << fake.read_file("KVDELOG");
    EXPECT_FALSE(fake.has_file("KVDPOS.005"));
    EXPECT_FALSE(fake.has_file("KVDHOUR.005"));
    EXPECT_FALSE(fake.has_file("KVDNIGHT.005"));
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].name, "kv0dque");
  }
}

}  // namespace
}  // namespace kv::convert::test
