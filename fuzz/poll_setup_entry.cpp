#include "poll_setup_entry.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "fuzz_check.h"
#include "poller/poll_list.h"
#include "storefiles/poll_setup.h"

namespace kv::fuzz {

int run_poll_setup_input(const std::uint8_t* data, std::size_t size) {
  std::string record(reinterpret_cast<const char*>(data), std::min(size, storefiles::kSetupRecordLength));
  record.resize(storefiles::kSetupRecordLength, '\0');
  const auto entries = storefiles::poll_list_entries(record.data());
  for (bool labour : {false, true}) {
    std::set<std::pair<int, int>> steps[2];  // (position, table) without and with a new index
    for (bool index_new : {false, true}) {
      const poller::PollList list = poller::build_poll_list(entries, index_new, labour);
      require(list.tables.size() == list.entries.size(), "an entry for every listed table");
      for (const poller::FetchStep& step : poller::fetch_order(list)) {
        require(step.position >= 1 && step.position <= 60, "flag position within the flag text");
        steps[index_new].emplace(step.position, step.table);
      }
    }
    // A call that builds the index lists entries 1-15 as well; every step of
    // a call that does not has the same flag position on it.
    for (const auto& step : steps[0])
      require(steps[1].count(step) == 1, "a table keeps its flag position on every call");
  }
  return 0;
}

}  // namespace kv::fuzz
