// kvdump's views of the files around the register table conversion:
//
//   KVDINDX   one line per table index record: the seven header fields;
//   KVD055    one line per poll list entry (record 4), then the
//             transaction-count selector (record 5, character 301);
//   kvdaystk  one line per hour slot of each weekday record: average net
//             sales and average transactions.
//
// (KVDPOS is printed by the financial posting views.)
#pragma once

#include <iosfwd>
#include <string>

#include "platform/files.h"
#include "tools/kvdump.h"

namespace kv::tools {

int dump_table_index(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_poll_setup(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);
int dump_day_of_week(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err);

// Registers the three views under their stems.
void add_convert_dumps(DumpRegistry& registry);

}  // namespace kv::tools
