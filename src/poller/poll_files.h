// The poller's files: the fields of a table index record taken from a
// header reply. The table files are named as storefiles/register_table_file.h
// says; the communications log is data directory + "KVDCOMX".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::poller {

// The seven fields of a table index record.
struct IndexFields {
  int table = 0;          // field 1, width 3
  int record_count = 0;   // field 2, width 5
  int group1 = 0;         // field 3, width 4
  int group2 = 0;         // field 4, width 4
  int value5 = 0;         // field 5, width 4
  int record_length = 0;  // field 6, width 5
  int byte_count = 0;     // field 7, width 6
};

// The fields a header reply's header data gives (hex character positions
// 3-4, 5-8, 9-10, 11-12, 13-14, 17-18, 19-22, counted from 1).
IndexFields fields_from_header(std::string_view header_data);
// The index record text of these fields (the table index codec's format).
std::string index_record_text(const IndexFields& fields);

}  // namespace kv::poller
