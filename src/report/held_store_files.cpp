/*
 * Serves a store's files from memory to several readers, going through one cache that is filled on
 * the first request for a stem. The other methods turn a cached entry into records, lines or plain
 * bytes. A file too large to hold is remembered as such and opened from the disk on each request,
 * except where its whole bytes are asked for, which fails.
 */
#include "report/held_store_files.h"

#include "base/run_error.h"
#include "platform/files/memory_files.h"
#include "storefiles/layout.h"
#include "storefiles/store_path.h"

namespace kv::night {

std::string HeldStoreFiles::path(const std::string& stem) const {
  return storefiles::store_file_path(data_dir_, stem, ext_);
}

const HeldStoreFiles::Held& HeldStoreFiles::held(const std::string& stem) {
  // A missing file is cached too, as an entry without bytes, so it stays missing here even if it
  // turns up on the disk later.
  if (auto it = held_.find(stem); it != held_.end()) return it->second;
  Held held;
  try {
    if (auto content = fs_.read_file(path(stem))) held.bytes = std::make_shared<std::string>(std::move(*content));
  } catch (const RunError& e) {
    // Any other error goes to the caller before an entry is made, so the next request tries the
    // read again.
    if (e.number() != kOutOfMemory) throw;
    held.too_large = true;
  }
  // References into a std::map survive later insertions, so callers may keep this one while other
  // files are added.
  return held_.emplace(stem, std::move(held)).first->second;
}

bool HeldStoreFiles::exists(const std::string& stem) {
  const Held& h = held(stem);
  return h.bytes || h.too_large;
}

std::unique_ptr<platform::RecordFile> HeldStoreFiles::records(const std::string& stem, std::size_t record_length) {
  const Held& h = held(stem);
  if (h.too_large) return fs_.open_records(path(stem), record_length);
  if (!h.bytes) return nullptr;
  return std::make_unique<platform::MemoryRecordFile>(h.bytes, record_length);
}

std::optional<storefiles::StoreFile> HeldStoreFiles::layout_file(int file_number) {
  storefiles::FieldLayout layout = storefiles::FieldLayout::load(file_number);
  // The stem and the record length are taken from the layout before it is moved away below.
  auto file = records(std::string(layout.table().stem), layout.record_length());
  if (!file) return std::nullopt;
  return storefiles::StoreFile(std::move(layout), std::move(file));
}

const std::string* HeldStoreFiles::bytes(const std::string& stem) {
  const Held& h = held(stem);
  if (h.too_large) throw RunError(kOutOfMemory, path(stem) + " is too large to read whole");
  return h.bytes.get();
}

std::unique_ptr<platform::TextReader> HeldStoreFiles::lines(const std::string& stem) {
  const Held& h = held(stem);
  if (h.too_large) return fs_.open_input(path(stem));
  if (!h.bytes) return nullptr;
  return std::make_unique<platform::MemoryTextReader>(*h.bytes);
}

}  // namespace kv::night
