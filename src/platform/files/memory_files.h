// Record and text files over bytes held in memory, so that the store files'
// codecs work on a held copy of a file exactly as on the file: a job's store
// transaction keeps each file it touches here, and the tests' memory file
// system keeps its files the same way.
//
// Records start at 1; a read past the end gives zero bytes, a write past the
// end extends the bytes (a gap is zero bytes). A record number below 1 is
// RunError(63). Text reads end lines at LF, dropping a CR before it, as the
// files on disk are read.
#pragma once

#include <memory>
#include <string>

#include "platform/files/files.h"

namespace kv::platform {

class MemoryRecordFile : public RecordFile {
 public:
  // Over bytes the caller keeps alive.
  MemoryRecordFile(std::string& bytes, std::size_t record_length) : bytes_(bytes), record_length_(record_length) {}
  // Over shared bytes it keeps alive itself (a file whose name is removed
  // keeps its bytes while it is open, as on POSIX).
  MemoryRecordFile(std::shared_ptr<std::string> bytes, std::size_t record_length)
      : keep_(std::move(bytes)), bytes_(*keep_), record_length_(record_length) {}

  std::size_t record_length() const override { return record_length_; }
  std::uint64_t length() override { return bytes_.size(); }
  void read(std::int64_t record, char* buffer) override { read_many(record, 1, buffer); }
  void write(std::int64_t record, const char* buffer) override { write_many(record, 1, buffer); }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override;
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override;

 private:
  std::shared_ptr<std::string> keep_;
  std::string& bytes_;
  std::size_t record_length_;
};

// Appends to shared bytes (created or truncated by whoever opened it).
class MemoryTextWriter : public TextWriter {
 public:
  explicit MemoryTextWriter(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
  void write(std::string_view bytes) override { bytes_->append(bytes); }
  void flush() override {}

 private:
  std::shared_ptr<std::string> bytes_;
};

// Reads a copy of the bytes taken at the open.
class MemoryTextReader : public TextReader {
 public:
  explicit MemoryTextReader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool read_line(std::string& line) override;
  bool at_end() override { return pos_ >= bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

}  // namespace kv::platform
