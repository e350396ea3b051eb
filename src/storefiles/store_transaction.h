// One job's changes to a store's files, put in place together, so that a
// kill or a power cut at any moment leaves the store as it was before the
// job or as it is after it. The conversion, the close, the internal totals
// and the posting all work through it.
//
// A store file is data directory + name + "." + store extension. The job
// reads each one it touches once, whole, and works on that copy in memory;
// nothing on the disk changes until commit():
//
//   1. each changed file is written to its hold file beside it
//      ("KVDPOS.005.HLD"), and the marker to its own, all made anew and
//      synced together; then the directory;
//   2. the marker's hold file is renamed to KVDSWAP.<ext> and the
//      directory synced: from here the job counts;
//   3. each hold file is renamed over its file, each removed file removed,
//      the directory synced again and the marker removed.
//
// The marker:
//
//   KVDSWAP 2            format
//   program kv0dncr3     the job that wrote it
//   put KVDPOS.005       a file whose hold file takes its place
//   drop KVDOLD.005      a file the job removed
//
// settle_store() is run by every job right after it takes the store's lock
// (frame/store_lock.h): it finishes a commit a kill or a power cut broke off
// (roll forward) and removes every hold file no marker names and every
// temporary file of a replacement a kill cut short. It settles
// what the suite's earlier forms left as well: the conversion's marker
// "KVDSWAP 1" with its ".hold" files, and the close's journal KVDCLOSE.<ext>
// with its ".HLD" files.
//
// A store file must be a regular file: a symbolic link, a FIFO or a device
// in its place is RunError(75) before anything is read or written.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::storefiles {

inline constexpr const char* kTransactionMarkerStem = "KVDSWAP";
inline constexpr const char* kHoldSuffix = ".HLD";

// What the marker says.
struct TransactionList {
  std::string program;
  std::vector<std::string> put;   // names in the data directory
  std::vector<std::string> drop;  // names in the data directory
};
std::string format_transaction_list(const TransactionList& list);
// nullopt for a text that is not a marker of this form or names a file
// outside the data directory.
std::optional<TransactionList> parse_transaction_list(const std::string& text);

std::string transaction_marker_path(const std::string& data_dir, const std::string& store_ext);

// What settle_store() found.
struct SettledJob {
  std::string program;    // as the marker names it; "KV0CLOSE" for the close's journal
  bool finished = false;  // true: a commit broken off was put in place
};

// Finishes what a job killed on the store left; nullopt when no commit was
// left to finish. Hold files of a job that never got to its commit are
// removed either way. A marker that cannot be read is RunError(62): the
// store needs a look before any job changes it.
std::optional<SettledJob> settle_store(platform::FileSystem& fs, const std::string& data_dir,
                                       const std::string& store_ext);

class StoreTransaction : public platform::FileSystem {
 public:
  StoreTransaction(platform::FileSystem& inner, std::string data_dir, std::string store_ext, std::string program);
  ~StoreTransaction() override = default;

  // Puts every changed file in place (steps 1-3 above); writes nothing when
  // nothing changed. Afterwards the transaction starts afresh from what is
  // now on the disk, so that a job of several passes commits each.
  void commit();
  // The same for a job's last commit: the copies are let go instead of
  // being kept as the new state (a file asked for afterwards is read anew).
  void commit_last();
  // Forgets every change (the store stays as it was).
  void discard();

  // The job's copy of a store file, to work on in place; a missing file is
  // an empty one, which the commit creates (as an open would).
  std::string& bytes(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);

  std::string resolve(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  bool exists(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  std::uint64_t size(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                     platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_output(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextWriter> open_append(const std::string& path,
                                                    platform::PathMode mode = platform::PathMode::Suite) override;
  std::unique_ptr<platform::TextReader> open_input(const std::string& path,
                                                   platform::PathMode mode = platform::PathMode::Suite) override;
  std::optional<std::string> read_file(const std::string& path,
                                       platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_file(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void replace_name(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override;
  void write_synced(const std::string& path, std::string_view content,
                    platform::PathMode mode = platform::PathMode::Suite) override;
  void sync_directory(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  Kind kind(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  std::vector<std::string> list(const std::string& dir) override { return inner_.list(dir); }

 private:
  // One store file as the job sees it.
  struct Copy {
    std::string real;  // data directory + name, as on disk
    bool was_there = false;
    std::string original;
    bool there = false;
    // Above what is read whole: its readers see its length and refuse it
    // for their capacity; nothing may write it.
    bool oversized = false;
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
    // `bytes` are what the job sees: false for a file asked for only to be
    // written over, until it is (a write that failed on the way changes
    // nothing, and a later read gets the file's contents).
    bool bytes_current = true;
    bool changed() const { return there != was_there || (there && bytes_current && *bytes != original); }
  };

  // What the job does with a copy it asks for: works on its contents, or
  // puts new contents in their place (then the file is read only to see
  // whether it changed, and never copied for the job).
  enum class Use { contents, overwrite };
  // The copy of the store file a path names, read on first use; nullptr
  // when the path is not one of the store's files.
  Copy* copy_of(const std::string& path, platform::PathMode mode, Use use = Use::contents);
  Copy& load(const std::string& name, const std::string& real, Use use);
  // Steps 1-3 of the commit; gives the copies it put in place or dropped.
  std::vector<Copy*> put_in_place();
  static void refuse_oversized(const Copy& copy);

  platform::FileSystem& inner_;
  std::string data_dir_;
  std::string store_ext_;
  std::string program_;
  std::string marker_;
  std::map<std::string, Copy> copies_;              // by name in the data directory, in name order
  std::map<std::string, std::string> store_names_;  // path as asked (Suite) -> name, or "" for no store file
};

}  // namespace kv::storefiles
