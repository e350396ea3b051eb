// How far a running poll has got, read off what the poller writes anyway:
// its call's communications log (the tables to poll, each table's byte count
// from its header or the table index, the tables received) and its screen
// transcript (the
// current table, the blocks and NAKs). The night reads them; it never
// includes the poller.
#pragma once

#include <string>
#include <string_view>

namespace kv::night {

struct PollProgress {
  int table = -1;  // the table being polled; -1 before the first
  int blocks = 0;
  int naks = 0;
  long bytes_total = 0;      // of the tables to poll, as their headers give them
  long bytes_received = 0;   // of the tables received so far
  bool sizes_known = false;  // the tables to poll and their byte counts are known
};

// `comm_log`: the call's own communications log; `transcript`: the poll's
// screen transcript since the call started; `table_index`: the store's
// KVDINDX, whose byte counts serve the tables whose headers the call did not
// read again. Lines cut short are read as far as they go.
PollProgress read_poll_progress(std::string_view comm_log, std::string_view transcript,
                                std::string_view table_index = {});

}  // namespace kv::night
