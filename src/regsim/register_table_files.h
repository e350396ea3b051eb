// Where the simulated register's tables come from: a store's day described
// in text (tables_from_store_day), or a directory of register table files.
//
// A register table file is named "table" + the table number + ".txt"
// ("table16.txt" or "table016.txt") and holds key=value lines; "#" starts a
// comment line, blank lines are ignored:
//
//   records=4          record count the header reports
//   group1=0           first group size
//   group2=0           second group size
//   value5=0           the header value no job uses
//   record_length=10   register record length in bytes
//   hex=0102030405...  the table's content, two hex digits a byte; several
//                      hex lines are joined
#pragma once

#include <string>

#include "regsim/register_tables.h"

namespace kv::regsim {

// One register table file's text; std::invalid_argument names what is wrong.
RegisterTable parse_register_table(int number, const std::string& text);
RegisterTables tables_from_directory(const std::string& directory);
// A directory is read as table files, anything else as a store's day.
// std::invalid_argument (or std::runtime_error for a file that cannot be
// read) names what is wrong.
RegisterTables load_register_tables(const std::string& path);

}  // namespace kv::regsim
