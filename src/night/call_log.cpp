/*
 * Moves a call's log onto the end of the store's log and removes it; a missing log is left alone,
 * an empty one just removed.
 */
#include "night/call_log.h"

#include "platform/files/locked_files.h"

namespace kv::night {

void keep_call_log(platform::FileSystem& fs, const std::string& path, const std::string& data_dir) {
  auto text = fs.read_file(path, platform::PathMode::Exact);
  if (!text) return;
  if (!text->empty()) {
    const std::string target = fs.resolve(data_dir + "KVDCOMX");
    auto existing = fs.read_file(target, platform::PathMode::Exact);
    // Compares only the tail: 30 bytes against 100 start at offset 70.
    const bool already = existing && existing->size() >= text->size() &&
                         existing->compare(existing->size() - text->size(), text->size(), *text) == 0;
    if (!already) platform::append_whole(target, *text, true);
  }
  fs.remove(path, platform::PathMode::Exact);
}

}  // namespace kv::night
