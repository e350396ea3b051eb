// A file system decorator that stops the program at its n-th write, as a
// power cut or a kill would: the n-th write operation (a record write, a
// text write, a synced write, a replacement, a rename or a remove) does half
// of what it was asked (a write leaves the first half of its bytes; a rename
// or a remove does nothing) and throws SimulatedCrash, which no job's trap
// catches. Writes before it go through to the inner file system.
//
//   CrashingFileSystem crashing(memory);
//   crashing.crash_at(n);        // 0: never
//   ... run the job; catch SimulatedCrash ...
//   crashing.writes()            // write operations seen so far
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/files.h"
#include "support/file_system_wrapper.h"

namespace kv::testing {

struct SimulatedCrash {
  std::int64_t at = 0;
};

class CrashingFileSystem : public FileSystemWrapper {
 public:
  explicit CrashingFileSystem(platform::FileSystem& inner) : FileSystemWrapper(inner) {}

  void crash_at(std::int64_t n) {
    crash_at_ = n;
    writes_ = 0;
  }
  std::int64_t writes() const { return writes_; }
  // Counts one write; true when this one is the crash.
  bool next_write_crashes() { return ++writes_ == crash_at_; }
  [[noreturn]] void crash() { throw SimulatedCrash{writes_}; }

  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_name(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override;
  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;

 private:
  std::int64_t crash_at_ = 0;
  std::int64_t writes_ = 0;
};

}  // namespace kv::testing
