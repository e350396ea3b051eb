#include "platform/files/directory_names.h"

#include "base/run_error.h"
#include "platform/files/path_match.h"

namespace kv::platform {
namespace {

std::string lower_case(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

DirectoryNames::DirectoryNames(std::unique_ptr<DirectorySource> source) : source_(std::move(source)) {}

std::string DirectoryNames::resolve(const std::string& path) {
  SplitPath parts = split_path(path);
  if (is_bad_file_name(parts.name)) throw RunError(kBadFileName, path);
  std::lock_guard lock(mutex_);
  if (source_->present(path)) return path;
  // The suite creates every name in upper case, and that spelling comes
  // first in byte order among those differing only in case: when it is
  // there, it is the answer without a listing.
  std::string upper = parts.dir + upper_case(parts.name);
  if (upper != path && source_->present(upper)) return upper;
  bool fresh = false;  // the names were read for this look-up
  Kept& k = kept(parts.dir, fresh);
  take_changes();
  if (k.stale) {
    read_directory(parts.dir, k);
    fresh = true;
  }
  if (const std::string* found = find(parts.dir, k, parts.name)) return parts.dir + *found;
  // Without notices the kept names may miss what another program made
  // since: one fresh listing decides (never two for one look-up).
  if (!k.watched && !fresh) {
    read_directory(parts.dir, k);
    if (const std::string* found = find(parts.dir, k, parts.name)) return parts.dir + *found;
  }
  return upper;
}

void DirectoryNames::made(const std::string& path) {
  SplitPath parts = split_path(path);
  std::lock_guard lock(mutex_);
  if (auto it = dirs_.find(parts.dir); it != dirs_.end()) add(it->second, parts.name);
}

void DirectoryNames::removed(const std::string& path) {
  SplitPath parts = split_path(path);
  std::lock_guard lock(mutex_);
  if (auto it = dirs_.find(parts.dir); it != dirs_.end()) drop(it->second, parts.name);
}

DirectoryNames::Kept& DirectoryNames::kept(const std::string& dir, bool& read_now) {
  auto [it, added] = dirs_.try_emplace(dir);
  if (added) {
    // Watched before it is read, so nothing made in between goes unnoticed.
    it->second.watched = source_->watch(dir);
    read_directory(dir, it->second);
    read_now = true;
  }
  return it->second;
}

void DirectoryNames::read_directory(const std::string& dir, Kept& k) {
  k.names.clear();
  for (const std::string& name : source_->list(dir)) add(k, name);
  k.stale = false;
}

void DirectoryNames::take_changes() {
  for (const NameChange& c : source_->changes()) {
    if (c.kind == NameChange::Lost) {
      for (auto& [_, k] : dirs_) k.stale = true;
      continue;
    }
    auto it = dirs_.find(c.dir);
    if (it == dirs_.end()) continue;
    switch (c.kind) {
      case NameChange::Made:
        add(it->second, c.name);
        break;
      case NameChange::Removed:
        drop(it->second, c.name);
        break;
      case NameChange::WatchEnded:
        it->second.watched = false;
        break;
      case NameChange::Lost:
        break;
    }
  }
}

void DirectoryNames::add(Kept& k, const std::string& name) { k.names[lower_case(name)].insert(name); }

void DirectoryNames::drop(Kept& k, const std::string& name) {
  auto it = k.names.find(lower_case(name));
  if (it == k.names.end()) return;
  it->second.erase(name);
  if (it->second.empty()) k.names.erase(it);
}

const std::string* DirectoryNames::find(const std::string& dir, Kept& k, const std::string& name) {
  auto it = k.names.find(lower_case(name));
  if (it == k.names.end()) return nullptr;
  std::set<std::string>& spellings = it->second;
  for (auto s = spellings.begin(); s != spellings.end();) {
    if (source_->present(dir + *s)) return &*s;
    s = spellings.erase(s);  // gone since it was kept
  }
  return nullptr;
}

}  // namespace kv::platform
