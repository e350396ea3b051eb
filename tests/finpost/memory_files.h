// A small in-memory file system for the record-file tests of the posting
// files: each path is a byte string; record files read and write it whole
// record by whole record, exactly as the real one does (zero bytes past the
// end, gaps filled with zero bytes). Text files are not needed here.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "frame/run_error.h"
#include "platform/files.h"

namespace kv::test {

// Keeps files as strings in a map and serves fixed-length records straight out of them. A record
// file holds references to its string and to the file system's read counter, so its writes show in
// the map at once and the file system must outlive it. Map entries do not move when others are
// added, but removing or renaming a path destroys the string that an open record file still refers
// to.
class MemoryRecordFile : public platform::RecordFile {
 public:
  MemoryRecordFile(std::string& bytes, std::size_t record_length, int& reads)
      : bytes_(bytes), record_length_(record_length), reads_(reads) {}
  std::size_t record_length() const override { return record_length_; }
  std::uint64_t length() override { return bytes_.size(); }
  void read(std::int64_t record, char* buffer) override { read_many(record, 1, buffer); }
  void write(std::int64_t record, const char* buffer) override { write_many(record, 1, buffer); }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    // Checked before the offset is formed: record 0 would make first - 1 negative, and the
    // unsigned product would wrap to a huge offset.
    if (first < 1) throw RunError(kBadRecordNumber);
    // Counts records, not calls, and includes those past the end; a refused record number adds
    // nothing.
    reads_ += static_cast<int>(count);
    const std::size_t start = (first - 1) * record_length_;
    const std::size_t wanted = count * record_length_;
    // Clearing first gives the zero bytes past the end: with 4-byte records and a 6-byte file,
    // reading records 2 and 3 copies 2 bytes and leaves 6 zero.
    std::memset(buffer, 0, wanted);
    // This test also keeps the subtraction below from wrapping when the start lies past the end.
    if (start < bytes_.size()) {
      std::memcpy(buffer, bytes_.data() + start, std::min(wanted, bytes_.size() - start));
    }
  }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    if (first < 1) throw RunError(kBadRecordNumber);
    const std::size_t start = (first - 1) * record_length_;
    const std::size_t wanted = count * record_length_;
    // Grows but never shrinks: writing 4-byte record 3 to an empty file makes 12 bytes, the first
    // 8 of them zero.
    if (bytes_.size() < start + wanted) bytes_.resize(start + wanted, '\0');
    std::memcpy(bytes_.data() + start, buffer, wanted);
  }

 private:
  std::string& bytes_;
  std::size_t record_length_;
  int& reads_;
};

class MemoryFileSystem : public platform::FileSystem {
 public:
  std::map<std::string, std::string> files;
  int record_reads = 0;  // records read through every record file

  // Paths are map keys exactly as given, so two spellings of one path are two files.
  std::string resolve(const std::string& path, platform::PathMode = platform::PathMode::Suite) override { return path; }
  bool exists(const std::string& path, platform::PathMode = platform::PathMode::Suite) override { return files.count(path) != 0; }
  std::uint64_t size(const std::string& path, platform::PathMode = platform::PathMode::Suite) override {
    auto it = files.find(path);
    // A missing file and an empty one both give 0; exists() tells them apart.
    return it == files.end() ? 0 : it->second.size();
  }
  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode = platform::PathMode::Suite) override {
    // The subscript creates an empty file when the path is new, so opening alone makes exists()
    // true.
    return std::make_unique<MemoryRecordFile>(files[path], record_length, record_reads);
  }
  std::unique_ptr<platform::TextWriter> open_output(const std::string&, platform::PathMode = platform::PathMode::Suite) override {
    throw RunError(kDeviceUnavailable, "no text files here");
  }
  std::unique_ptr<platform::TextWriter> open_append(const std::string&, platform::PathMode = platform::PathMode::Suite) override {
    throw RunError(kDeviceUnavailable, "no text files here");
  }
  std::unique_ptr<platform::TextReader> open_input(const std::string&, platform::PathMode = platform::PathMode::Suite) override {
    // Thrown even for a path that is in the map.
    throw RunError(kFileNotFound);
  }
  std::optional<std::string> read_file(const std::string& path, platform::PathMode = platform::PathMode::Suite) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void replace_file(const std::string& path, std::string_view content, platform::PathMode = platform::PathMode::Suite) override {
    files[path] = std::string(content);
  }
  void remove(const std::string& path, platform::PathMode = platform::PathMode::Suite) override {
    if (files.erase(path) == 0) throw RunError(kFileNotFound);
  }
  void rename(const std::string& from, const std::string& to, platform::PathMode = platform::PathMode::Suite) override {
    auto it = files.find(from);
    if (it == files.end()) throw RunError(kFileNotFound);
    // Overwrites a file already at the target; the insertion leaves the iterator valid.
    files[to] = it->second;
    files.erase(from);
  }
};

}  // namespace kv::test
