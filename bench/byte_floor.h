// The byte floor of a job on a store: what its files alone cost, without
// the job's work. Every file of the data directory read whole once, and the
// files the job changed written as the store transaction writes them (hold
// files made and synced together, the directory synced, each renamed into
// place, the directory synced again). Measured in the same run as the job,
// so that the machine's load weighs on both alike.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace bench {

using Files = std::map<std::string, std::string>;

inline Files files_in(kv::platform::FileSystem& fs, const std::string& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    files[name] = fs.read_file(dir + name, kv::platform::PathMode::Exact).value_or("");
  }
  return files;
}

// Seconds the floor took: `before` read, what differs in `after` written.
inline double byte_floor_seconds(kv::platform::FileSystem& fs, const std::string& dir, const Files& before,
                                 const Files& after) {
  using kv::platform::PathMode;
  const auto start = std::chrono::steady_clock::now();
  std::size_t read = 0;
  for (const auto& [name, content] : before) read += fs.read_file(dir + name, PathMode::Exact).value_or("").size();
  std::vector<kv::platform::FileSystem::SyncedFile> holds;
  for (const auto& [name, content] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != content) holds.push_back({dir + name + ".FLOOR", content});
  }
  fs.write_synced_together(holds, PathMode::Exact);
  fs.sync_directory(dir + "x", PathMode::Exact);
  for (const auto& hold : holds) {
    fs.rename(hold.path, hold.path.substr(0, hold.path.size() - 6), PathMode::Exact);
  }
  fs.sync_directory(dir + "x", PathMode::Exact);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (read == 0 && !before.empty()) std::abort();
  return seconds;
}

}  // namespace bench
