// Which tables a call fetches and in which order: the poll list selection
// and the fetch walk over it.
#include "poller/poll_list.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::poller {
namespace {

using Entries = std::array<int, storefiles::kPollListEntries>;

Entries entries(const std::map<int, int>& by_position) {
  Entries e{};
  for (auto [position, table] : by_position) e[static_cast<std::size_t>(position - 1)] = table;
  return e;
}

struct ListCase {
  const char* name;
  std::map<int, int> set_up;  // poll list entry -> table
  bool index_new;
  bool labour;
  std::vector<int> logged;
  std::vector<FetchStep> fetched;
  bool end_of_day;
};

class PollListCase : public ::testing::TestWithParam<ListCase> {};

TEST_P(PollListCase, SelectsAndOrdersTheTables) {
  const ListCase& c = GetParam();
  const PollList list = build_poll_list(entries(c.set_up), c.index_new, c.labour);
  EXPECT_EQ(list.logged, c.logged);
  EXPECT_EQ(list.end_of_day, c.end_of_day);
  EXPECT_EQ(fetch_order(list), c.fetched);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PollListCase,
    ::testing::Values(
        // Entries 16-30 all 0: nothing, not even table 0.
        ListCase{"AllEmpty", {{1, 5}, {31, 31}}, false, false, {}, {}, false},
        // Tables 16 and 20 at their entries, then table 0 after them.
        ListCase{"TableZeroAfterTheList",
                 {{16, 16}, {17, 20}},
                 false,
                 false,
                 {16, 20},
                 {{16, 16}, {17, 20}, {35, 0}},
                 false},
        // New index, entry 1 = 0, entry 2 = 16: table 0 first, then 16, and no
        // table 0 at the end.
        ListCase{"NewIndexTableZeroFirst", {{2, 16}}, true, false, {0, 16}, {{35, 0}, {2, 16}}, false},
        // New index with the day's tables from entry 16: table 0 once, then
        // every listed table to the end of the list.
        ListCase{"NewIndexGoesOnToTheEnd",
                 {{16, 16}, {17, 17}, {18, 18}},
                 true,
                 false,
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 17, 18},
                 {{35, 0}, {16, 16}, {17, 17}, {18, 18}},
                 false},
        // Entries beyond 30 only with the labour option.
        ListCase{"LabourPositions",
                 {{16, 16}, {31, 31}, {34, 34}},
                 false,
                 true,
                 {16, 31, 34},
                 {{16, 16}, {31, 31}, {34, 34}, {35, 0}},
                 false},
        ListCase{"NoLabourStopsAt30", {{16, 16}, {31, 31}}, false, false, {16}, {{16, 16}, {35, 0}}, false},
        // 99 is logged, asks for the end-of-day and takes no position.
        ListCase{"EndOfDay",
                 {{16, 16}, {17, 99}, {18, 18}},
                 false,
                 false,
                 {16, 99, 18},
                 {{16, 16}, {18, 18}, {35, 0}},
                 true},
        // Zeros between tables are passed over once a table was listed.
        ListCase{
            "ZerosBetweenTables", {{16, 16}, {20, 20}}, false, false, {16, 20}, {{16, 16}, {20, 20}, {35, 0}}, false}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// A call that builds the index lists from entry 1, one that does not from
// entry 16: a table keeps its flag position on both, so a mark of the first
// call names the same table on the second.
TEST(PollListFlags, ATableHasOnePositionOnEveryCallOfTheDay) {
  const Entries set_up = entries({{16, 5}, {17, 1}, {18, 2}, {20, 16}, {34, 24}});
  std::map<int, int> building, not_building;
  for (const FetchStep& s : fetch_order(build_poll_list(set_up, true, true))) building[s.table] = s.position;
  for (const FetchStep& s : fetch_order(build_poll_list(set_up, false, true))) not_building[s.table] = s.position;
  EXPECT_EQ(building, not_building);
  EXPECT_EQ(building, (std::map<int, int>{{0, 35}, {1, 17}, {2, 18}, {5, 16}, {16, 20}, {24, 34}}));
}

}  // namespace
}  // namespace kv::poller
