// A fixed-length record file over bytes held in memory, so that the codecs
// of the store files work on a pass's copy of a file exactly as on the file.
// Records start at 1; a read past the end gives zero bytes, a write past the
// end extends the bytes (a gap is zero bytes). A record number below 1 is
// RunError(63).
#pragma once

#include <string>

#include "platform/files/files.h"

namespace kv::close {

class BufferRecordFile : public platform::RecordFile {
 public:
  BufferRecordFile(std::string& bytes, std::size_t record_length) : bytes_(bytes), record_length_(record_length) {}

  std::size_t record_length() const override { return record_length_; }
  std::uint64_t length() override { return bytes_.size(); }
  void read(std::int64_t record, char* buffer) override { read_many(record, 1, buffer); }
  void write(std::int64_t record, const char* buffer) override { write_many(record, 1, buffer); }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override;
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override;

 private:
  std::string& bytes_;
  std::size_t record_length_;
};

}  // namespace kv::close
