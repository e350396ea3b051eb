// kvdump's views of the files around the register table conversion:
//
//   KVDINDX   table "index": one row per table index record, its seven
//             header fields;
//   KVD055    table "poll_list": one row per poll list entry (record 4);
//             table "settings": the transaction-count selector (record 5,
//             character 301);
//   kvdaystk  table "averages": one row per hour slot of each weekday
//             record, average net sales and average transactions.
//
// (KVDPOS is printed by the financial posting views.)
#pragma once

#include "tools/kvdump.h"

namespace kv::tools {

Dump dump_table_index(platform::FileSystem& fs, const std::string& path);
Dump dump_poll_setup(platform::FileSystem& fs, const std::string& path);
Dump dump_day_of_week(platform::FileSystem& fs, const std::string& path);

// Registers the three views under their stems.
void add_convert_dumps(DumpRegistry& registry);

}  // namespace kv::tools
