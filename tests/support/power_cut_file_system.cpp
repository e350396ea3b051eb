/*
 * Keeps two pictures of the store: the live one inherited in files_, and the disk's in
 * synced_names_ and synced_bytes_. Each changing call passes through before_write(), which counts
 * it and throws at the chosen one, before the change is made. Plain writes alter the live picture
 * alone; write_synced() adds bytes to the disk's, and sync_directory() adds names. A test calls
 * sync_everything() after its set-up, then cut_at(), runs the work, and calls lose_power() to
 * rebuild the live picture from the disk's.
 */
#include "support/power_cut_file_system.h"

#include "platform/files/path_match.h"

namespace kv::testing {
namespace {

using platform::PathMode;

class CutRecordFile : public platform::RecordFile {
 public:
  CutRecordFile(PowerCutFileSystem& fs, std::unique_ptr<platform::RecordFile> inner)
      : fs_(fs), inner_(std::move(inner)) {}
  std::size_t record_length() const override { return inner_->record_length(); }
  std::uint64_t length() override { return inner_->length(); }
  void read(std::int64_t record, char* buffer) override { inner_->read(record, buffer); }
  void write(std::int64_t record, const char* buffer) override {
    fs_.before_write();
    inner_->write(record, buffer);
  }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    inner_->read_many(first, count, buffer);
  }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    // The whole run counts as one write, so a cut never leaves part of it done.
    fs_.before_write();
    inner_->write_many(first, count, buffer);
  }

 private:
  PowerCutFileSystem& fs_;
  std::unique_ptr<platform::RecordFile> inner_;
};

class CutWriter : public platform::TextWriter {
 public:
  CutWriter(PowerCutFileSystem& fs, std::unique_ptr<platform::TextWriter> inner) : fs_(fs), inner_(std::move(inner)) {}
  void write(std::string_view bytes) override {
    fs_.before_write();
    inner_->write(bytes);
  }
  void flush() override { inner_->flush(); }

 private:
  PowerCutFileSystem& fs_;
  std::unique_ptr<platform::TextWriter> inner_;
};

}  // namespace

void PowerCutFileSystem::sync_everything() {
  // The names share their strings with files_, so the bytes need the separate copy made below;
  // later writes change the shared string.
  synced_names_ = files_;
  synced_bytes_.clear();
  for (const auto& [name, file] : files_) synced_bytes_[file] = *file;
}

void PowerCutFileSystem::before_write() {
  // The count is at least 1 when compared, so a cut_at_ of 0 never matches. With cut_at(3) two
  // writes are done and the third throws.
  if (++writes_ == cut_at_) throw PowerCut{writes_};
}

void PowerCutFileSystem::lose_power() {
  files_.clear();
  for (const auto& [name, file] : synced_names_) {
    // A name can be on the disk without its bytes: replace_file followed by sync_directory, with
    // no write_synced, comes back as an empty file.
    const auto bytes = synced_bytes_.find(file);
    *file = bytes == synced_bytes_.end() ? std::string() : bytes->second;
    files_[name] = file;
  }
  // Turns the cut off, so that the recovery run after the power loss is not stopped too.
  cut_at_ = 0;
}

std::unique_ptr<platform::RecordFile> PowerCutFileSystem::open_records(const std::string& path,
                                                                       std::size_t record_length, PathMode mode) {
  if (!exists(path, mode)) before_write();  // the open creates it
  return std::make_unique<CutRecordFile>(*this, MemoryFileSystem::open_records(path, record_length, mode));
}

std::unique_ptr<platform::TextWriter> PowerCutFileSystem::open_output(const std::string& path, PathMode mode) {
  before_write();
  return std::make_unique<CutWriter>(*this, MemoryFileSystem::open_output(path, mode));
}

std::unique_ptr<platform::TextWriter> PowerCutFileSystem::open_append(const std::string& path, PathMode mode) {
  if (!exists(path, mode)) before_write();
  return std::make_unique<CutWriter>(*this, MemoryFileSystem::open_append(path, mode));
}

void PowerCutFileSystem::replace_file(const std::string& path, std::string_view content, PathMode mode) {
  before_write();
  MemoryFileSystem::replace_file(path, content, mode);
}

void PowerCutFileSystem::remove(const std::string& path, PathMode mode) {
  before_write();
  MemoryFileSystem::remove(path, mode);
}

void PowerCutFileSystem::rename(const std::string& from, const std::string& to, PathMode mode) {
  before_write();
  MemoryFileSystem::rename(from, to, mode);
}

void PowerCutFileSystem::write_synced(const std::string& path, std::string_view content, PathMode mode) {
  before_write();
  // A new file under the name, its bytes on the disk; the name itself only
  // with its directory.
  const std::string real = resolve(path, mode);
  // A new string, not an overwrite: until the directory is synced, synced_names_ still leads to
  // the old file, and a power loss brings back its old bytes, or no file if the name was new.
  auto file = std::make_shared<std::string>(content);
  files_[real] = file;
  synced_bytes_[file] = std::string(content);
}

void PowerCutFileSystem::sync_directory(const std::string& path, PathMode mode) {
  before_write();
  const std::string dir = platform::split_path(resolve(path, mode)).dir;
  const auto in_dir = [&](const std::string& name) { return platform::split_path(name).dir == dir; };
  // Names of this directory are dropped first and then taken afresh from files_, so removes and
  // renames reach the disk as well as creates. After renaming A.HLD to A, a cut before this step
  // brings back A.HLD; after it, only A is there. Names in other directories keep their old state.
  for (auto it = synced_names_.begin(); it != synced_names_.end();) {
    it = in_dir(it->first) ? synced_names_.erase(it) : std::next(it);
  }
  for (const auto& [name, file] : files_) {
    if (in_dir(name)) synced_names_[name] = file;
  }
}

}  // namespace kv::testing
