// A file system double that stops the process at its n-th write: the write
// does not happen, ProcessKilled is thrown (nothing in the suite catches it,
// only the test), and every later write is lost as if the process were
// gone. Writes are record writes, text writes, creating or truncating opens,
// replace_file, remove and rename. Reads pass straight through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/file_system_wrapper.h"

namespace kv::testing {

// Not a std::exception, so that no handler of the suite takes it.
struct ProcessKilled {
  std::string path;  // the write that did not happen
};

class KillingFileSystem : public FileSystemWrapper {
 public:
  // kill_at 0: never (counts the writes).
  KillingFileSystem(platform::FileSystem& inner, std::int64_t kill_at) : FileSystemWrapper(inner), kill_at_(kill_at) {}

  // Paths of the writes asked for, in order (the killing one included).
  const std::vector<std::string>& writes() const { return writes_; }
  // How many writes up to the last one that is not to `except` (a job's
  // hand-off block, written after its work): the kill points of the work.
  std::int64_t writes_up_to_the_last_but(const std::string& except) const {
    std::int64_t last = 0;
    for (std::size_t i = 0; i < writes_.size(); ++i)
      if (writes_[i] != except) last = static_cast<std::int64_t>(i + 1);
    return last;
  }
  bool killed() const { return killed_; }

  // True when the write may happen; throws at the kill point.
  bool before_write(const std::string& path);

  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path, platform::PathMode mode) override;
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path, platform::PathMode mode) override;
  void replace_file(const std::string& path, std::string_view content, platform::PathMode mode) override;
  void replace_name(const std::string& path, std::string_view content, platform::PathMode mode) override;
  void remove(const std::string& path, platform::PathMode mode) override;
  void rename(const std::string& from, const std::string& to, platform::PathMode mode) override;
  // Through open_output, so that the kill takes it too.
  void write_synced(const std::string& path, std::string_view content, platform::PathMode mode) override {
    platform::FileSystem::write_synced(path, content, mode);
  }

 private:
  std::int64_t kill_at_;
  bool killed_ = false;
  std::vector<std::string> writes_;
};

}  // namespace kv::testing
