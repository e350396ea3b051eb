// The night's state: an append-only text log, one line per event, each line
// on disk before the night goes on. A night started again reads it back and
// goes on from there.
//
//   1988-01-04 23:30:00.000 night started: stores 1 2 3, 2 lines
//   1988-01-04 23:30:00.002 store 1 KV0PNCR3 call 1 started on line 1
//   1988-01-04 23:31:20.415 store 1 KV0PNCR3 call 1 done Y
//   1988-01-04 23:31:20.419 store 1 figures net 1234.5 trans 120 hours 40.25 cost 310 tables 13
//   1988-01-04 23:31:20.420 store 1 KV0DNCR3 started
//   1988-01-04 23:31:20.463 store 1 KV0DNCR3 done
//   1988-01-04 23:31:21.010 store 2 KV0PNCR3 call 1 failed: ended by signal 9
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::night {

enum class StepEvent { Started, Done, Failed };

struct StepKey {
  int store = 0;
  std::string job;  // as the config names it
  int call = 0;     // the poll's call number; 0 for the other jobs
  auto operator<=>(const StepKey&) const = default;
};

struct StepRecord {
  StepEvent event = StepEvent::Started;
  std::string detail;  // "Y"/"N" for a poll that is done; why, for a failure
};

struct StoreFigures {
  double net_sales = 0, transactions = 0, labour_hours = 0, labour_cost = 0;
  int tables = 0;
  bool operator==(const StoreFigures&) const = default;
};

// The last event of every step and the figures of every store, as the log
// holds them. Lines it cannot read (a line cut by a power failure) are
// passed over.
struct JournalState {
  std::map<StepKey, StepRecord> steps;
  std::map<int, StoreFigures> figures;
  bool finished = false;  // a "night finished" line: its summary was sent
};

std::string step_line(const StepKey& key, StepEvent event, const std::string& detail);
std::string figures_line(int store, const StoreFigures& figures);
JournalState read_journal(const std::string& text);

}  // namespace kv::night
