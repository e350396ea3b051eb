/*
 * Loads a register table whole into memory and cuts it into fixed-width records counted from 1.
 */
#include "convert/table_file.h"

#include <string_view>

#include "base/run_error.h"

namespace kv::convert {

// A width below 1 is stored as 0, which the methods below treat as no records.
TableFile::TableFile(platform::FileSystem& fs, const std::string& path, int record_chars)
    : record_chars_(record_chars < 1 ? 0 : record_chars) {
  auto file = fs.open_records(path, 1);
  const auto length = file->length();
  if (length > kLargestTable) {
    throw RunError(kOutOfMemory, path + " is larger than any register table (" + std::to_string(length) + " bytes)");
  }
  content_.resize(length);
  if (length > 0) file->read_many(1, static_cast<std::int64_t>(length), content_.data());
}

// Keeps the fraction: 96 characters at width 64 give 1.5 here but 1 in whole_records.
double TableFile::records_in_file() const {
  if (record_chars_ == 0) return 0;
  return static_cast<double>(content_.size()) / record_chars_;
}

std::int64_t TableFile::whole_records() const {
  if (record_chars_ == 0) return 0;
  return static_cast<std::int64_t>(content_.size() / record_chars_);
}

TableRecord TableFile::record(std::int64_t r) const {
  if (record_chars_ == 0 || r < 1) return TableRecord{};
  const auto start = static_cast<std::uint64_t>(r - 1) * record_chars_;
  if (start >= content_.size()) return TableRecord{};
  // The record is a view into content_, so it must not outlive it; a cut-off last record holds
  // just the characters left.
  return TableRecord(std::string_view(content_).substr(start, record_chars_));
}

}  // namespace kv::convert
