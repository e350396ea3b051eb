// The store files one pass of the close rewrites, held in memory and put in
// place together, so that a pass is done wholly or not at all.
//
// A pass reads each file it works on once (a missing file is an empty one,
// created when the pass is put in place, as an open would create it), works
// on the copy, and commit() puts every changed file in place:
//
//   1. each new content goes to its own hold file beside it, named after the
//      store's file ("KVDINVO.005.HLD"), written new and flushed to disk;
//   2. the list of the files to replace is written the same way and renamed
//      to the store's close journal "KVDCLOSE.005": from here the pass counts
//      as done;
//   3. each hold file is renamed over its file, the directory is flushed and
//      the journal removed.
//
// At no moment is a store file missing or cut short. A pass broken off
// before step 2 leaves the files as they were (a hold file left behind is
// never read; the next pass writes it new); one broken off after it is
// finished by recover(), which the close runs before it reads any file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::close {

class PassFiles {
 public:
  PassFiles(platform::FileSystem& fs, std::string data_dir, std::string store_ext);

  // The pass's copy of data directory + stem + "." + store extension.
  std::string& bytes(const std::string& stem);
  // The copy as a record file of this record length.
  std::unique_ptr<platform::RecordFile> records(const std::string& stem, std::size_t record_length);

  // Puts the changed files in place (steps 1-3 above); nothing is written
  // when nothing changed. Afterwards the copies are the files' contents.
  void commit();
  // Forgets every copy (a pass given up: the files stay as they were).
  void discard() { files_.clear(); }

  // Finishes a pass that was broken off after its journal was written:
  // every hold file the journal names is renamed over its file. Returns true
  // when there was such a pass.
  static bool recover(platform::FileSystem& fs, const std::string& data_dir, const std::string& store_ext);

  // Names, for the tests and the docs.
  static std::string hold_path(const std::string& path) { return path + ".HLD"; }
  static std::string journal_path(const std::string& data_dir, const std::string& store_ext);

 private:
  struct Copy {
    std::string path;
    bool existed = false;
    std::string original;
    std::string bytes;
  };

  platform::FileSystem& fs_;
  std::string data_dir_;
  std::string store_ext_;
  std::map<std::string, Copy> files_;  // by stem, in name order
};

}  // namespace kv::close
