/*
 * Serves fixed-length records and text lines from strings in memory. Record reads and writes share
 * one range check that turns a record number into a byte position; the line reader moves a single
 * position forward through its own copy.
 */
#include "platform/files/memory_files.h"

#include <algorithm>
#include <cstring>

#include "base/run_error.h"

namespace kv::platform {
namespace {

// Far beyond any store file; keeps the offset arithmetic from overflowing.
constexpr std::int64_t kHighestRecord = std::int64_t{1} << 40;

std::size_t offset_of(std::int64_t first, std::int64_t count, std::size_t record_length) {
  if (first < 1 || count < 0 || first > kHighestRecord || count > kHighestRecord) {
    throw RunError(kBadRecordNumber, "record " + std::to_string(first));
  }
  // Records count from 1: with length 128, record 3 starts at byte 256.
  return static_cast<std::size_t>(first - 1) * record_length;
}

}  // namespace

void MemoryRecordFile::read_many(std::int64_t first, std::int64_t count, char* buffer) {
  const std::size_t at = offset_of(first, count, record_length_);
  const std::size_t want = static_cast<std::size_t>(count) * record_length_;
  // Testing `at` first keeps the unsigned subtraction from wrapping. With 300 bytes held and
  // length 128, reading records 2 and 3 copies 172 bytes and zeroes the other 84.
  const std::size_t have = at < bytes_.size() ? std::min(want, bytes_.size() - at) : 0;
  if (have > 0) std::memcpy(buffer, bytes_.data() + at, have);
  std::memset(buffer + have, 0, want - have);
}

void MemoryRecordFile::write_many(std::int64_t first, std::int64_t count, const char* buffer) {
  const std::size_t at = offset_of(first, count, record_length_);
  const std::size_t size = static_cast<std::size_t>(count) * record_length_;
  if (bytes_.size() < at + size) bytes_.resize(at + size, '\0');
  if (size > 0) std::memcpy(bytes_.data() + at, buffer, size);
}

bool MemoryTextReader::read_line(std::string& line) {
  line.clear();
  if (at_end()) return false;
  const auto lf = bytes_.find('\n', pos_);
  // A last line without LF runs to the end of the bytes; a final LF starts no extra empty line.
  const std::size_t end = lf == std::string::npos ? bytes_.size() : lf;
  line.assign(bytes_, pos_, end - pos_);
  pos_ = lf == std::string::npos ? bytes_.size() : lf + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace kv::platform
