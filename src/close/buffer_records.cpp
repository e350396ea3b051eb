/*
 * Maps record numbers to byte offsets in a string owned by the caller, which has to outlive the
 * file object.
 */
#include "close/buffer_records.h"

#include <algorithm>
#include <cstring>

#include "base/run_error.h"

namespace kv::close {
namespace {

std::size_t offset_of(std::int64_t record, std::size_t record_length) {
  if (record < 1) throw RunError(kBadRecordNumber, "record " + std::to_string(record));
  return static_cast<std::size_t>(record - 1) * record_length;
}

}  // namespace

void BufferRecordFile::read_many(std::int64_t first, std::int64_t count, char* buffer) {
  const std::size_t at = offset_of(first, record_length_);
  const std::size_t want = static_cast<std::size_t>(count) * record_length_;
  // With 430-byte records and 1000 bytes held, record 3 starts at 860: 140 bytes are copied and
  // 290 zeroed. Testing `at` first keeps the unsigned subtraction from wrapping.
  const std::size_t have = at < bytes_.size() ? std::min(want, bytes_.size() - at) : 0;
  if (have > 0) std::memcpy(buffer, bytes_.data() + at, have);
  std::memset(buffer + have, 0, want - have);
}

void BufferRecordFile::write_many(std::int64_t first, std::int64_t count, const char* buffer) {
  const std::size_t at = offset_of(first, record_length_);
  const std::size_t size = static_cast<std::size_t>(count) * record_length_;
  // Resized before data() is taken, since growing can move the bytes.
  if (bytes_.size() < at + size) bytes_.resize(at + size, '\0');
  std::memcpy(bytes_.data() + at, buffer, size);
}

}  // namespace kv::close
