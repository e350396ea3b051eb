/*
 * Keeps each file as a shared string in a map from its resolved path. Calls that take a path and a
 * mode first pass it through resolve(), which settles the stored spelling, and then work on the
 * map; get() and list() skip that step and compare exactly. Open record files and writers share
 * the string itself, so what they write shows up in later reads of that name.
 */
#include "support/memory_file_system.h"

#include <cstring>
#include <sstream>

#include "base/run_error.h"
#include "platform/files/memory_files.h"
#include "platform/files/path_match.h"

namespace kv::testing {
namespace {

using platform::PathMode;

}  // namespace

std::optional<std::string> MemoryFileSystem::get(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return *it->second;
}

// Creates an empty file when the name is new. `real` must already be resolved, or a second
// spelling of the same file would appear.
std::shared_ptr<std::string>& MemoryFileSystem::entry(const std::string& real) {
  auto& slot = files_[real];
  if (!slot) slot = std::make_shared<std::string>();
  return slot;
}

std::vector<std::string> MemoryFileSystem::paths() const {
  std::vector<std::string> out;
  for (const auto& [p, _] : files_) out.push_back(p);
  return out;
}

std::string MemoryFileSystem::resolve(const std::string& path, PathMode mode) {
  // Checked ahead of the mode, so Exact paths are refused too; the other name rules apply to suite
  // paths alone.
  if (path.find('\0') != std::string::npos) throw RunError(kBadFileName, "file name holds a NUL byte");
  if (mode == PathMode::Exact) return path;
  auto parts = platform::split_path(path);
  if (platform::is_bad_file_name(parts.name)) throw RunError(kBadFileName, path);
  // An exact spelling wins over a match that differs in case. The directory part is compared as it
  // stands in either case.
  if (files_.count(path)) return path;
  std::vector<std::string> names;
  for (const auto& [p, _] : files_) {
    auto other = platform::split_path(p);
    if (other.dir == parts.dir) names.push_back(other.name);
  }
  if (auto found = platform::choose_name(names, parts.name)) return parts.dir + *found;
  // Nothing stored matches, so this is the name a new file gets: "DATA/new.txt" becomes
  // "DATA/NEW.TXT".
  return parts.dir + platform::upper_case(parts.name);
}

bool MemoryFileSystem::exists(const std::string& path, PathMode mode) { return files_.count(resolve(path, mode)) > 0; }

std::uint64_t MemoryFileSystem::size(const std::string& path, PathMode mode) {
  auto it = files_.find(resolve(path, mode));
  // A missing file and an empty one both give 0; exists() tells them apart.
  return it == files_.end() ? 0 : it->second->size();
}

std::unique_ptr<platform::RecordFile> MemoryFileSystem::open_records(const std::string& path, std::size_t record_length,
                                                                     PathMode mode) {
  if (record_length == 0) throw RunError(kIllegalFunctionCall, path);
  return std::make_unique<platform::MemoryRecordFile>(entry(resolve(path, mode)), record_length);
}

std::unique_ptr<platform::TextWriter> MemoryFileSystem::open_output(const std::string& path, PathMode mode) {
  auto& data = entry(resolve(path, mode));
  // Empties the shared string in place, so handles already open on the file see the truncation as
  // well.
  data->clear();
  return std::make_unique<platform::MemoryTextWriter>(data);
}

std::unique_ptr<platform::TextWriter> MemoryFileSystem::open_append(const std::string& path, PathMode mode) {
  return std::make_unique<platform::MemoryTextWriter>(entry(resolve(path, mode)));
}

std::unique_ptr<platform::TextReader> MemoryFileSystem::open_input(const std::string& path, PathMode mode) {
  auto it = files_.find(resolve(path, mode));
  if (it == files_.end()) throw RunError(kFileNotFound, path);
  return std::make_unique<platform::MemoryTextReader>(*it->second);
}

std::optional<std::string> MemoryFileSystem::read_file(const std::string& path, PathMode mode) {
  return get(resolve(path, mode));
}

void MemoryFileSystem::replace_file(const std::string& path, std::string_view content, PathMode mode) {
  // Puts a new string under the name, unlike open_output: handles opened earlier keep the old
  // bytes.
  files_[resolve(path, mode)] = std::make_shared<std::string>(content);
}

std::vector<std::string> MemoryFileSystem::list(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [p, _] : files_) {
    auto parts = platform::split_path(p);
    // `dir` must be spelled as split_path returns it, since no separator is added or removed here.
    if (parts.dir == dir) names.push_back(parts.name);
  }
  return names;
}

void MemoryFileSystem::remove(const std::string& path, PathMode mode) {
  if (files_.erase(resolve(path, mode)) == 0) throw RunError(kFileNotFound, path);
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to, PathMode mode) {
  auto it = files_.find(resolve(from, mode));
  if (it == files_.end()) throw RunError(kFileNotFound, from);
  auto content = std::move(it->second);
  // The source goes before the target is resolved, so it cannot match itself: renaming "hist.tmp"
  // to "HIST.TMP" really changes the stored spelling.
  files_.erase(it);
  files_[resolve(to, mode)] = std::move(content);
}

}  // namespace kv::testing
