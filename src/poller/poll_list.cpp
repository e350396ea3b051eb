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
    if (t == 0 && list.selection_mode != 1) continue;
    if (t != 0) list.selection_mode = 2;
    list.logged.push_back(t);
    if (t == kEndOfDayCode) {
      list.end_of_day = true;
    } else {
      list.tables.push_back(t);
      list.entries.push_back(p);
    }
  }
  return list;
}

std::vector<FetchStep> fetch_order(const PollList& list) {
  std::vector<FetchStep> steps;
  bool table0_listed = false;
  for (std::size_t i = 0; i < list.tables.size(); ++i) {
    const int t = list.tables[i];
    if (t == 0) {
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
