// A register's tables as the simulated register holds them: what it reports
// in a table header and the table's content, which the poller stores as it
// arrives (pairs of hexadecimal digits, one pair per byte of the table).
#pragma once

#include <map>
#include <string>

namespace kv::regsim {

struct RegisterTable {
  int number = 0;         // register table number 0-80
  int record_count = 0;   // header: records in the table
  int group1 = 0;         // header: first group size (records per modifier group)
  int group2 = 0;         // header: second group size
  int header_value5 = 0;  // header: value no job uses
  int record_length = 0;  // header: register record length in bytes
  std::string hex;        // the table's content: 2 hex digits per byte, upper case
  // Byte count the header reports: content bytes + 20 (the request asks for
  // this count minus 20).
  int byte_count() const { return static_cast<int>(hex.size() / 2) + 20; }
};

using RegisterTables = std::map<int, RegisterTable>;

// A store's day in readable form, turned into consistent register tables.
// The text format is documented in docs/store-day.md.
RegisterTables tables_from_store_day(const std::string& description_text);

}  // namespace kv::regsim
