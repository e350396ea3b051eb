// The table index KVDINDX that the poller writes: one 33-byte record per
// register table (record = table number + 1), seven right-aligned decimal
// text fields and LF CR. The conversion opens it on the first lookup of the
// run and keeps it open; an entry is used as found.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace kv::storefiles {

inline constexpr std::size_t kIndexRecordLength = 33;
inline constexpr int kIndexRecords = 81;              // tables 0-80
inline constexpr std::uint64_t kIndexNewBelow = 128;  // a shorter index is rebuilt

struct TableEntry {
  float table = 0;          // field 1: table number the register reported
  float record_count = 0;   // field 2
  float group1 = 0;         // field 3: records per modifier group
  float group2 = 0;         // field 4: records per second-level group
  float value5 = 0;         // field 5: read, not used
  float record_length = 0;  // field 6: register record length L in bytes
  float byte_count = 0;     // field 7: read, not used
};

// The fields of one index record (a record past the end reads as zeros),
// each held to the range its header field can hold (one byte; two bytes
// as a signed 16-bit number for the record and byte counts).
TableEntry parse_index_record(const char* record);
// True when the record is one the poller writes: seven whole numbers, each
// right-aligned in its width, the byte count within the 16 bits a header
// gives, then LF CR.
bool well_formed_index_record(const char* record);
// True when `content` (the index file from its first byte) holds records 1-81
// and every one of them is well formed: only such an index is used without
// being built anew.
bool index_complete(std::string_view content);
// The record text the poller writes for an entry (with its LF CR).
std::string format_index_record(const TableEntry& entry);

// What keeps an index from serving a conversion: nullopt when the file
// holds all 81 records, each seven number fields and LF CR; else the reason
// ("missing", "empty", "short: 5 of 81 records", "record 12 malformed").
std::optional<std::string> index_problem(platform::FileSystem& fs, const std::string& path);

class TableIndex {
 public:
  TableIndex(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  // Record t + 1 of the index.
  TableEntry lookup(int table);
  void close() { file_.reset(); }

 private:
  platform::FileSystem& fs_;
  std::string path_;
  std::unique_ptr<platform::RecordFile> file_;
};

}  // namespace kv::storefiles
