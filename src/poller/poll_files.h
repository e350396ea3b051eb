// The poller's files: the table files, the table index KVDINDX and the poll
// set-up file KVD055 (read only). Names are data directory + stem + "." +
// store extension; the communications log is data directory + "KVDCOMX".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::poller {

// The three-digit number of a table: the last three characters of the
// number style text of table + 1000 (5 -> "005").
std::string three_digit(int table);
// "DAT" + three digits; table 34 alone is "DATP034".
std::string table_file_stem(int table);

inline constexpr std::size_t kIndexRecordLength = 33;
inline constexpr int kIndexRecords = 81;  // tables 0-80
inline constexpr std::uint64_t kIndexNewBelow = 128;  // a shorter index is rebuilt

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

// Reads the leading hexadecimal digits of a text as VAL("&H...") does: up to
// four digits as a signed 16-bit value (8000-FFFF are negative); no digits
// give 0.
int hex_value(std::string_view text);
// The fields a header reply's header data gives (hex character positions
// 3-4, 5-8, 9-10, 11-12, 13-14, 17-18, 19-22, counted from 1).
IndexFields fields_from_header(std::string_view header_data);
// The 33-byte record text: seven right-aligned number-style fields, LF, CR.
std::string index_record_text(const IndexFields& fields);
// Field 7 (the byte count) of a record text, as its numeric value.
int index_byte_count(std::string_view record);

inline constexpr std::size_t kSetupRecordLength = 340;
inline constexpr int kPollListRecord = 4;
inline constexpr int kPollListEntries = 34;
// The 34 table numbers of the poll list record (entry i at index i - 1).
std::array<int, kPollListEntries> poll_list_entries(const char* record);

}  // namespace kv::poller
