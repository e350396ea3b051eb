// A file system decorator that counts the records read and written through
// the record files it opens, per path (as resolved by the inner file system)
// and in total. Everything else passes straight through.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/files/files.h"
#include "support/file_system_wrapper.h"

namespace kv::testing {

class CountingFileSystem : public FileSystemWrapper {
 public:
  explicit CountingFileSystem(platform::FileSystem& inner) : FileSystemWrapper(inner) {}

  // Records read / written through files of this path (a suite path,
  // resolved like an open would), and read calls (read or read_many).
  std::int64_t records_read(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t records_written(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t read_calls(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  // Whole-file reads (read_file) of this path.
  std::int64_t whole_reads(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t total_records_read() const;
  std::int64_t total_records_written() const;
  // Whole-file reads (read_file) and synced writes (write_synced).
  std::int64_t whole_reads() const { return whole_reads_; }
  std::int64_t synced_writes() const { return synced_writes_; }
  // Zeroes the counts (open files keep counting into them).
  void reset_counts() {
    for (auto& [_, c] : counts_) c = Counts{};
  }

  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::optional<std::string> read_file(const std::string& path,
                                       platform::PathMode mode = platform::PathMode::Suite) override {
    ++whole_reads_;
    ++counts_[inner().resolve(path, mode)].whole_reads;
    return inner().read_file(path, mode);
  }
  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    ++synced_writes_;
    inner().write_synced(path, content, mode);
  }

  struct Counts {
    std::int64_t records_read = 0, records_written = 0, read_calls = 0, whole_reads = 0;
  };

 private:
  std::int64_t whole_reads_ = 0;
  std::int64_t synced_writes_ = 0;
  std::map<std::string, Counts> counts_;
};

}  // namespace kv::testing
