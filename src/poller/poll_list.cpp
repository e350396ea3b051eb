/*
 * Decides which tables a call asks the register for. build_poll_list() filters the set-up entries,
 * lists_a_table() tells whether the result is worth fetching, no_table_cause() words the refusal,
 * and fetch_order() turns the list into steps. The functions share no state beyond the PollList
 * passed between them.
 */
#include "poller/poll_list.h"

namespace kv::poller {

PollList build_poll_list(const std::array<int, storefiles::kPollListEntries>& entries, bool index_new, bool labour) {
  PollList list;
  int first = 16;
  if (index_new) {
    list.selection_mode = 1;
    first = 1;
  }
  const int last = labour ? 34 : 30;
  for (int p = first; p <= last; ++p) {
    const int t = entries[static_cast<std::size_t>(p - 1)];
    // Mode 1 lasts until the first nonzero entry. With a new index, entries 0, 0, 5, 0, 99 give
    // tables 0, 0, 5 from entries 1, 2, 3; the later zero is skipped and 99 only sets end_of_day.
    if (t == 0 && list.selection_mode != 1) continue;
    if (t != 0) list.selection_mode = 2;
    list.logged.push_back(t);
    if (t == kEndOfDayCode) {
      list.end_of_day = true;
    } else {
      // Both lists grow together, since fetch_order() pairs them by index.
      list.tables.push_back(t);
      list.entries.push_back(p);
    }
  }
  return list;
}

bool lists_a_table(const PollList& list) {
  for (int t : list.tables)
    if (t >= 1 && t <= 80) return true;
  return false;
}

std::string no_table_cause(const std::array<int, storefiles::kPollListEntries>& entries, bool index_new, bool labour) {
  // These bounds must stay the same as in build_poll_list(), or the cause would name entries the
  // call never looked at.
  const int first = index_new ? 1 : 16;
  const int last = labour ? 34 : 30;
  auto has_table = [&](int from, int to) {
    for (int p = from; p <= to; ++p) {
      const int t = entries[static_cast<std::size_t>(p - 1)];
      if (t >= 1 && t <= 80) return true;
    }
    return false;
  };
  std::string cause = "the poll list has no tables ";
  if (first == 16 && last == 34)
    cause += "from entry 16 on";
  else
    cause += "in entries " + std::to_string(first) + "-" + std::to_string(last);
  // The hints appear only when a left-out range does hold a table, so they point at the option
  // that hides it.
  if (!index_new && has_table(1, 15)) cause += "; entries 1-15 are fetched only when the table index is built";
  if (!labour && has_table(31, 34)) cause += "; entries 31-34 are fetched only with the labour option Y";
  return cause;
}

std::vector<FetchStep> fetch_order(const PollList& list) {
  std::vector<FetchStep> steps;
  bool table0_listed = false;
  for (std::size_t i = 0; i < list.tables.size(); ++i) {
    const int t = list.tables[i];
    if (t == 0) {
      // The example above build_poll_list's filter, tables 0, 0, 5, becomes two steps: table 0 at
      // kTableZeroFlag, then table 5 at position 3.
      if (table0_listed) continue;
      table0_listed = true;
      steps.push_back({kTableZeroFlag, 0});
    } else {
      steps.push_back({list.entries[i], t});
    }
  }
  // The terminator: table 0 once more after the listed tables, when a table
  // was listed and no entry named table 0.
  if (list.selection_mode == 2 && !table0_listed) steps.push_back({kTableZeroFlag, 0});
  return steps;
}

}  // namespace kv::poller
