/*
 * Holds a store's files in memory while they are changed, then replaces the changed ones as one
 * step. The first request for a stem loads its file, later ones get the same copy, and commit
 * compares each copy with what was read. The journal decides the outcome of a break: once it is on
 * disk the renames can be finished by recover, and before that the old files stand.
 */
#include "close/pass_files.h"

#include <sstream>

#include "close/buffer_records.h"
#include "storefiles/store_path.h"

namespace kv::close {

namespace {
constexpr const char* kJournalStem = "KVDCLOSE";
}  // namespace

PassFiles::PassFiles(platform::FileSystem& fs, std::string data_dir, std::string store_ext)
    : fs_(fs), data_dir_(std::move(data_dir)), store_ext_(std::move(store_ext)) {}

std::string PassFiles::journal_path(const std::string& data_dir, const std::string& store_ext) {
  return storefiles::store_file_path(data_dir, kJournalStem, store_ext);
}

// The reference stays valid while further stems are loaded, since map nodes do not move; discard()
// ends it.
std::string& PassFiles::bytes(const std::string& stem) {
  auto it = files_.find(stem);
  if (it == files_.end()) {
    Copy copy;
    copy.path = storefiles::store_file_path(data_dir_, stem, store_ext_);
    auto content = fs_.read_file(copy.path);
    copy.existed = content.has_value();
    if (content) copy.original = std::move(*content);
    copy.bytes = copy.original;
    it = files_.emplace(stem, std::move(copy)).first;
  }
  return it->second.bytes;
}

std::unique_ptr<platform::RecordFile> PassFiles::records(const std::string& stem, std::size_t record_length) {
  return std::make_unique<BufferRecordFile>(bytes(stem), record_length);
}

void PassFiles::commit() {
  std::vector<Copy*> changed;
  for (auto& [stem, copy] : files_) {
    // A file that was missing is written even when its copy is still empty.
    if (!copy.existed || copy.bytes != copy.original) changed.push_back(&copy);
  }
  if (changed.empty()) return;

  std::string list;
  for (auto& [stem, copy] : files_) {
    if (!copy.existed || copy.bytes != copy.original) list += stem + "\n";
  }
  for (Copy* copy : changed) fs_.write_synced(hold_path(copy->path), copy->bytes);
  const std::string journal = journal_path(data_dir_, store_ext_);
  fs_.write_synced(hold_path(journal), list);
  fs_.rename(hold_path(journal), journal);
  // The journal's rename is flushed before the first store file is replaced, or a break could
  // leave old and new files mixed with no list to finish from.
  fs_.sync_directory(journal);

  for (Copy* copy : changed) {
    fs_.rename(hold_path(copy->path), copy->path);
    // A second commit() then writes only what changed after this one.
    copy->existed = true;
    copy->original = copy->bytes;
  }
  fs_.sync_directory(journal);
  fs_.remove(journal);
}

// May itself be broken off and run again: renames already made are passed over, and the journal is
// removed last.
bool PassFiles::recover(platform::FileSystem& fs, const std::string& data_dir, const std::string& store_ext) {
  const std::string journal = journal_path(data_dir, store_ext);
  const auto list = fs.read_file(journal);
  if (!list) return false;
  std::istringstream in(*list);
  for (std::string stem; std::getline(in, stem);) {
    if (stem.empty()) continue;
    const std::string path = storefiles::store_file_path(data_dir, stem, store_ext);
    // A file whose hold file is gone was renamed before the break.
    if (fs.exists(hold_path(path))) fs.rename(hold_path(path), path);
  }
  fs.sync_directory(journal);
  fs.remove(journal);
  return true;
}

}  // namespace kv::close
