// Files of a poll as tests set them up and read them back: table content,
// the poll set-up file, a table index, a register table file for the
// simulator, and the communications log with its elapsed times masked.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "poller/poll_files.h"
#include "regsim/register_tables.h"
#include "storefiles/mbf.h"
#include "storefiles/poll_setup.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

namespace kv::poller {

// Table content: `bytes` bytes that differ from table to table.
inline std::string table_hex(int number, int bytes) {
  std::string hex;
  for (int i = 0; i < bytes; ++i) hex += wire::hex_digits((i * 7 + number * 13 + 1) & 0xFF, 2);
  return hex;
}

inline regsim::RegisterTable register_table(int number, int bytes, int record_length = 10) {
  regsim::RegisterTable t;
  t.number = number;
  t.record_length = record_length;
  t.record_count = record_length > 0 ? bytes / record_length : 0;
  t.hex = table_hex(number, bytes);
  return t;
}

// The simulator's register table file for a table.
inline std::string register_table_file(const regsim::RegisterTable& t) {
  return "records=" + std::to_string(t.record_count) + "\ngroup1=" + std::to_string(t.group1) +
         "\ngroup2=" + std::to_string(t.group2) + "\nvalue5=" + std::to_string(t.header_value5) +
         "\nrecord_length=" + std::to_string(t.record_length) + "\nhex=" + t.hex + "\n";
}

// KVD055 with the poll list (entry -> table) in record 4.
inline std::string poll_setup_file(const std::map<int, int>& entries) {
  std::string file(4 * storefiles::kSetupRecordLength, '\0');
  for (auto [entry, table] : entries) {
    const auto bytes = mbf::from_integer(static_cast<std::int16_t>(table));
    const std::size_t at = 3 * storefiles::kSetupRecordLength + 10 * static_cast<std::size_t>(entry - 1);
    file[at] = static_cast<char>(bytes[0]);
    file[at + 1] = static_cast<char>(bytes[1]);
  }
  return file;
}

// A table index as an earlier call built it from the register's tables.
inline std::string index_file(const regsim::RegisterTables& tables) {
  std::string index;
  for (int h = 0; h < storefiles::kIndexRecords; ++h) {
    IndexFields f{h, 0, 0, 0, 0, 0, 0};
    if (auto t = tables.find(h); t != tables.end()) {
      f = {h,
           t->second.record_count,
           t->second.group1,
           t->second.group2,
           t->second.header_value5,
           t->second.record_length,
           t->second.byte_count()};
    }
    index += index_record_text(f);
  }
  return index;
}

// The lines of a communications log with every elapsed time replaced by "#".
inline std::vector<std::string> masked_lines(const std::string& log) {
  static const std::regex timer("Timer(:?) *-?[0-9.]+(E[-+][0-9]+)? ");
  static const std::regex minutes("\\( *-?[0-9.]+(E[-+][0-9]+)?  minutes\\)");
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = log.find("\r\n", from);
    if (end == std::string::npos) break;
    std::string line = log.substr(from, end - from);
    line = std::regex_replace(line, timer, "Timer$1 # ");
    line = std::regex_replace(line, minutes, "(# minutes)");
    lines.push_back(line);
    from = end + 2;
  }
  return lines;
}

inline constexpr const char* kPollSucceeded = "    Poll Completed - Status: Successful!!! - Timer: #  (# minutes)";
inline constexpr const char* kPollFailed = "    Poll Completed - Status: Unsuccessful. - Timer: #  (# minutes)";

}  // namespace kv::poller
