/*
 * Wraps the record files it opens so that their reads and writes are added to counters kept per
 * resolved path. Each wrapper holds a reference to its path's entry in the file system's map, so
 * files opened on the same path add to the same counts. The queries resolve their path the same
 * way before looking it up.
 */
#include "support/counting_file_system.h"

namespace kv::testing {
namespace {

class CountingRecordFile : public RecordFileWrapper {
 public:
  CountingRecordFile(std::unique_ptr<platform::RecordFile> inner, CountingFileSystem::Counts& counts)
      : RecordFileWrapper(std::move(inner)), counts_(counts) {}
  void read(std::int64_t record, char* buffer) override {
    // The inner call comes first, so a read that throws is not counted.
    inner().read(record, buffer);
    counts_.records_read += 1;
    counts_.read_calls += 1;
  }
  void write(std::int64_t record, const char* buffer) override {
    inner().write(record, buffer);
    counts_.records_written += 1;
  }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    inner().read_many(first, count, buffer);
    // Reading 10 records at once adds 10 to the records but 1 to the calls, which lets a test tell
    // bulk reads from single ones.
    counts_.records_read += count;
    counts_.read_calls += 1;
  }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    inner().write_many(first, count, buffer);
    counts_.records_written += count;
  }

 private:
  // Resetting zeroes the entries in place instead of erasing them, so this reference stays valid.
  // The file system must outlive the file.
  CountingFileSystem::Counts& counts_;  // std::map nodes do not move
};

}  // namespace

std::unique_ptr<platform::RecordFile> CountingFileSystem::open_records(const std::string& path,
                                                                       std::size_t record_length,
                                                                       platform::PathMode mode) {
  // Opened before the map is touched, so an open that throws adds no entry.
  auto file = inner().open_records(path, record_length, mode);
  return std::make_unique<CountingRecordFile>(std::move(file), counts_[inner().resolve(path, mode)]);
}

std::int64_t CountingFileSystem::records_read(const std::string& path, platform::PathMode mode) {
  // Looked up with find, since operator[] would add an entry for a path that was only asked about.
  auto it = counts_.find(inner().resolve(path, mode));
  return it == counts_.end() ? 0 : it->second.records_read;
}

std::int64_t CountingFileSystem::records_written(const std::string& path, platform::PathMode mode) {
  auto it = counts_.find(inner().resolve(path, mode));
  return it == counts_.end() ? 0 : it->second.records_written;
}

std::int64_t CountingFileSystem::read_calls(const std::string& path, platform::PathMode mode) {
  auto it = counts_.find(inner().resolve(path, mode));
  return it == counts_.end() ? 0 : it->second.read_calls;
}

// Counts calls of read_file on this path, which are counted before the inner read, so a read that
// throws is included. Reads through record files are not.
std::int64_t CountingFileSystem::whole_reads(const std::string& path, platform::PathMode mode) {
  auto it = counts_.find(inner().resolve(path, mode));
  return it == counts_.end() ? 0 : it->second.whole_reads;
}

std::int64_t CountingFileSystem::total_records_read() const {
  std::int64_t n = 0;
  for (const auto& [_, c] : counts_) n += c.records_read;
  return n;
}

std::int64_t CountingFileSystem::total_records_written() const {
  std::int64_t n = 0;
  for (const auto& [_, c] : counts_) n += c.records_written;
  return n;
}

}  // namespace kv::testing
