// Which register tables this day's poll received, as the store's
// polled-table flags and its poll list tell: a table file left by an
// earlier day's poll is never converted as this day's.
#pragma once

#include <string>
#include <vector>

#include "frame/block.h"
#include "platform/files/files.h"

namespace kv::convert {

struct TableSelection {
  // False when the flags carry no poll day (a block without one, flags of a
  // poller before the stamp): every table file is converted, as it stands.
  bool active = false;
  std::string poll_day;       // year text + poll date, "19880104"
  std::vector<int> received;  // tables this day's poll received
  std::vector<int> listed;    // the register tables (1-80) the poll list names

  bool received_table(int table) const;
  // The listed tables the poll did not receive.
  std::vector<int> not_received() const;
};

TableSelection select_tables(platform::FileSystem& fs, const Block& block, const std::string& data_dir,
                             const std::string& store_ext);

// The register tables the phases convert from.
const std::vector<int>& converted_tables();

}  // namespace kv::convert
