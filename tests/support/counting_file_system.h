// A file system decorator that counts the records read and written through
// the record files it opens, per path (as resolved by the inner file system)
// and in total. Everything else passes straight through.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/files/files.h"

namespace kv::testing {

class CountingFileSystem : public platform::FileSystem {
 public:
  explicit CountingFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // Records read / written through files of this path (a suite path,
  // resolved like an open would), and read calls (read or read_many).
  std::int64_t records_read(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t records_written(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t read_calls(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  std::int64_t total_records_read() const;
  std::int64_t total_records_written() const;
  // Zeroes the counts (open files keep counting into them).
  void reset_counts() {
    for (auto& [_, c] : counts_) c = Counts{};
  }

  std::string resolve(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.resolve(path, mode);
  }
  bool exists(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.exists(path, mode);
  }
  std::uint64_t size(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.size(path, mode);
  }
  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_output(path, mode);
  }
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_append(path, mode);
  }
  std::unique_ptr<platform::TextReader> open_input(const std::string& path,
                                                   platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.open_input(path, mode);
  }
  std::optional<std::string> read_file(const std::string& path,
                                       platform::PathMode mode = platform::PathMode::Suite) override {
    return inner_.read_file(path, mode);
  }
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.replace_file(path, content, mode);
  }
  void replace_name(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.replace_name(path, content, mode);
  }
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.remove(path, mode);
  }
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.rename(from, to, mode);
  }

  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.write_synced(path, content, mode);
  }
  void sync_directory(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override {
    inner_.sync_directory(path, mode);
  }

  struct Counts {
    std::int64_t records_read = 0, records_written = 0, read_calls = 0;
  };

 private:
  platform::FileSystem& inner_;
  std::map<std::string, Counts> counts_;
};

}  // namespace kv::testing
