// A register table file as the conversion reads it: records of a fixed
// number of characters (2·L for a table laid out by its index entry, a fixed
// width for a few tables). The file is read whole when it is opened (opening
// a missing file creates it empty) and served record by record from memory.
#pragma once

#include <cstdint>
#include <string>

#include "convert/register_fields.h"
#include "platform/files/files.h"

namespace kv::convert {

// The most a register can send for one table: 32767 records of 255 bytes,
// two characters a byte. A larger file was not written by the poller and is
// RunError(7) rather than read whole.
inline constexpr std::uint64_t kLargestTable = 32767ULL * 255 * 2;

class TableFile {
 public:
  TableFile() = default;
  // A record length below 1 gives a table whose every record reads as zero
  // digits and which holds no records.
  TableFile(platform::FileSystem& fs, const std::string& path, int record_chars);

  int record_chars() const { return record_chars_; }
  std::uint64_t length() const { return content_.size(); }
  // File length / record length, with its fraction.
  double records_in_file() const;
  std::int64_t whole_records() const;
  // Record r from 1; past the end it reads as zero digits.
  TableRecord record(std::int64_t r) const;

 private:
  std::string content_;
  int record_chars_ = 0;
};

}  // namespace kv::convert
