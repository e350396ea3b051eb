// A file system in memory that loses power: at its n-th write it stops
// (PowerCut is thrown, the write not done), and lose_power() leaves what a
// disk would hold afterwards. Only what was synced survives:
//
//   - a name (a create, a rename, a remove) survives once its directory was
//     synced (sync_directory);
//   - a file's bytes survive once the file was synced (write_synced); the
//     bytes of a file never synced are gone (it is empty), and bytes
//     written to a file since its last sync are lost.
//
// That is the least a POSIX file system promises, and what ext4 without its
// rename heuristics or a file system with delayed allocation gives. Writes
// are record writes, text writes, creating or truncating opens, synced
// writes, replacements, renames and removes; syncing a directory is one too
// (a cut may fall before it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "support/memory_file_system.h"

namespace kv::testing {

// Not a std::exception, so that no handler of the suite takes it.
struct PowerCut {
  std::int64_t at = 0;
};

class PowerCutFileSystem : public MemoryFileSystem {
 public:
  // Counts everything there now as on the disk (the set-up).
  void sync_everything();
  // 0: never.
  void cut_at(std::int64_t n) {
    cut_at_ = n;
    writes_ = 0;
  }
  std::int64_t writes() const { return writes_; }
  // Throws PowerCut when this write is the cut.
  void before_write();
  // What the disk holds once the power is back.
  void lose_power();

  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override;
  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void sync_directory(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;

 private:
  std::int64_t cut_at_ = 0;
  std::int64_t writes_ = 0;
  // The names on the disk, each with its file.
  std::map<std::string, std::shared_ptr<std::string>> synced_names_;
  // The bytes on the disk, by file (the key keeps the file alive).
  std::map<std::shared_ptr<std::string>, std::string> synced_bytes_;
};

}  // namespace kv::testing
