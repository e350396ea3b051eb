// The store's files as the day report reads them: each read whole in one
// call the first time a reader asks for it and held for the other readers
// of the same day, so that going through every record costs no read a
// record and no length query a loop. Nothing is written or created.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/files.h"
#include "storefiles/store_file.h"

namespace kv::night {

class HeldStoreFiles {
 public:
  HeldStoreFiles(platform::FileSystem& fs, std::string data_dir, std::string ext)
      : fs_(fs), data_dir_(std::move(data_dir)), ext_(std::move(ext)) {}

  // The store file data_dir + stem + "." + ext.
  std::string path(const std::string& stem) const;
  bool exists(const std::string& stem);
  // Its records; nullptr when the file is missing. A file too large to be
  // read whole is read from the disk record by record instead.
  std::unique_ptr<platform::RecordFile> records(const std::string& stem, std::size_t record_length);
  // Layout file k (1-4) over its held records; nullopt when it is missing.
  std::optional<storefiles::StoreFile> layout_file(int file_number);
  // Its bytes; nullptr when the file is missing, RunError(7) when it is
  // too large to be read whole.
  const std::string* bytes(const std::string& stem);
  // Its lines; nullptr when the file is missing.
  std::unique_ptr<platform::TextReader> lines(const std::string& stem);

 private:
  struct Held {
    std::shared_ptr<std::string> bytes;  // null: missing
    bool too_large = false;
  };
  const Held& held(const std::string& stem);

  platform::FileSystem& fs_;
  std::string data_dir_;
  std::string ext_;
  std::map<std::string, Held> held_;
};

}  // namespace kv::night
