// Which tables a call fetches, and in what order: the poll list built from
// the poll set-up entries, and the walk over it that the fetch loop makes.
#pragma once

#include <array>
#include <vector>

#include "storefiles/poll_setup.h"

namespace kv::poller {

inline constexpr int kEndOfDayCode = 99;

struct PollList {
  std::vector<int> logged;  // every included number, 99 too, for the log line
  std::vector<int> tables;  // the listed tables (without 99), not yet ended by 0
  bool end_of_day = false;  // 99 was included
  int selection_mode = 0;   // 0, 1 or 2 after the build
};

// Entries first..last of the set-up list: 1..34 with a new index, else
// 16..30 (16..34 with the labour option "Y"). With a new index zero entries
// count as table 0 until the first table number; otherwise they are skipped.
PollList build_poll_list(const std::array<int, storefiles::kPollListEntries>& entries, bool index_new, bool labour);

// One step of the fetch loop: table `table` at poll list position `position`
// (1-based; also its position in the polled-table flags).
struct FetchStep {
  int position = 0;
  int table = 0;
  bool operator==(const FetchStep&) const = default;
};

// The fetch order. Table 0 is fetched once: at its first listed entry, or,
// when no entry names it and a table was listed, after the listed tables at
// the terminator's position. Further table-0 entries are passed over and the
// list always runs to its end.
std::vector<FetchStep> fetch_order(const PollList& list);

}  // namespace kv::poller
