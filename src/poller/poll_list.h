// Which tables a call fetches, and in what order: the poll list built from
// the poll set-up entries, and the walk over it that the fetch loop makes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "storefiles/poll_setup.h"

namespace kv::poller {

inline constexpr int kEndOfDayCode = 99;
// The polled-table flag of table 0, which comes from empty entries or the
// end of the list and never from an entry of its own: the position after
// the last entry.
inline constexpr int kTableZeroFlag = storefiles::kPollListEntries + 1;

struct PollList {
  std::vector<int> logged;   // every included number, 99 too, for the log line
  std::vector<int> tables;   // the listed tables (without 99), not yet ended by 0
  std::vector<int> entries;  // the set-up entry (1-34) of each listed table
  bool end_of_day = false;   // 99 was included
  int selection_mode = 0;    // 0, 1 or 2 after the build
};

// Entries first..last of the set-up list: 1..34 with a new index, else
// 16..30 (16..34 with the labour option "Y"). With a new index zero entries
// count as table 0 until the first table number; otherwise they are skipped.
PollList build_poll_list(const std::array<int, storefiles::kPollListEntries>& entries, bool index_new, bool labour);

// True when the list names a register table (1-80) to fetch: a call
// without one fetches nothing and would report a day it never received.
bool lists_a_table(const PollList& list);

// Why a list names no table, in words for the person who keeps the poll
// list: "the poll list has no tables from entry 16 on; entries 1-15 are
// fetched only when the table index is built".
std::string no_table_cause(const std::array<int, storefiles::kPollListEntries>& entries, bool index_new, bool labour);

// One step of the fetch loop: table `table` and its position in the
// polled-table flags. The position is the table's set-up entry (table 0:
// kTableZeroFlag), so that it names the same table on every call of the day,
// whether the call starts its list at entry 1 (new index) or at entry 16.
struct FetchStep {
  int position = 0;
  int table = 0;
  bool operator==(const FetchStep&) const = default;
};

// The fetch order. Table 0 is fetched once: at its first listed entry, or,
// when no entry names it and a table was listed, after the listed tables.
// Further table-0 entries are passed over and the list always runs to its
// end.
std::vector<FetchStep> fetch_order(const PollList& list);

}  // namespace kv::poller
