// A file system held in memory, with the same path rules as the real one
// (last component matched without regard to case, new names in upper case,
// bad names refused) and the same record and text semantics.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::testing {

class MemoryFileSystem : public platform::FileSystem {
 public:
  // Direct access for setting up and checking, by exact path.
  void set(const std::string& path, std::string content) {
    files_[path] = std::make_shared<std::string>(std::move(content));
  }
  std::optional<std::string> get(const std::string& path) const;
  std::vector<std::string> paths() const;

  std::string resolve(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  bool exists(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  std::uint64_t size(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextReader> open_input(const std::string& path,
                                                   platform::PathMode mode = platform::PathMode::Suite) override;
  std::optional<std::string> read_file(const std::string& path,
                                       platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::vector<std::string> list(const std::string& dir) override;
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override;

 protected:
  // Shared, so that an open file keeps its bytes when its name is removed
  // (as on POSIX).
  std::shared_ptr<std::string>& entry(const std::string& real);
  std::map<std::string, std::shared_ptr<std::string>> files_;
};

}  // namespace kv::testing
