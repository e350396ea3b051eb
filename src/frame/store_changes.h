// The changes one run makes to a store's files, held beside them until the
// run is done and then put in place together, so that a kill at any moment
// leaves the store as it was before the run or as it is after it.
//
// A file of the store (data directory + name + "." + store extension) that
// the run writes is first copied to a hold file beside it (name + ".hold");
// the run reads and writes the hold file from then on. A file it only reads
// is never copied. The marker file KVDSWAP.<ext> lists the hold files:
//
//   KVDSWAP 1            format
//   program kv0dncr3     the run that wrote it
//   state hold|swap      hold: the run is under way; swap: it is done
//   put KVDPOS.005       a file whose hold file takes its place
//   drop KVDOLD.005      a file the run removed
//
// commit() writes the marker with "state swap" (the moment the run counts),
// renames every hold file over its file, removes the dropped files and then
// the marker. settle_store_changes() at the start of the next run on the
// store finishes a swap that a kill interrupted (roll forward), or removes
// the hold files of a run that never reached it. Run both with the store's
// lock held (frame/store_lock.h).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv {

class HeldRecordFile;

inline constexpr const char* kSwapMarkerStem = "KVDSWAP";
inline constexpr const char* kHoldSuffix = ".hold";

// What the marker says.
struct StoreChangeList {
  std::string program;
  bool swap = false;
  std::vector<std::string> put;   // names in the data directory
  std::vector<std::string> drop;  // names in the data directory
};
std::string format_change_list(const StoreChangeList& list);
// nullopt for a text that is not a marker or names a file outside the data
// directory.
std::optional<StoreChangeList> parse_change_list(const std::string& text);

// What settle_store_changes() found.
struct SettledRun {
  std::string program;
  bool finished = false;  // true: an interrupted swap was put in place
};

// Finishes or discards what an earlier run on the store left; nullopt when
// there was nothing. A marker that cannot be read is RunError(62): the store
// needs a look before any job changes it.
std::optional<SettledRun> settle_store_changes(platform::FileSystem& fs, const std::string& data_dir,
                                               const std::string& store_ext);

class StoreChanges : public platform::FileSystem {
 public:
  StoreChanges(platform::FileSystem& inner, std::string data_dir, std::string store_ext, std::string program);
  ~StoreChanges() override;

  // Puts every held file in place. Close every file first (what a buffer
  // still holds is not part of the run). Afterwards the object passes
  // everything straight through.
  void commit();
  // Removes the hold files (the store stays as it was). Nothing once the
  // swap has begun: then the next run finishes it.
  void discard();
  bool committed() const { return state_ == State::Done; }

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
  void remove(const std::string& path, platform::PathMode mode = platform::PathMode::Suite) override;
  void rename(const std::string& from, const std::string& to,
              platform::PathMode mode = platform::PathMode::Suite) override;

  // One file of the store as the run sees it; shared with its open record
  // files so that they follow it to its hold file.
  struct Target {
    std::string name;  // in the data directory, as on disk
    std::string real;  // data directory + name
    bool held = false;
    bool dropped = false;
    std::string hold() const { return real + kHoldSuffix; }
  };

 private:
  friend class HeldRecordFile;
  enum class State { Open, Swapping, Done };

  // The target a path names, or nullptr when it is not one of the store's
  // files (or the run is over).
  std::shared_ptr<Target> target(const std::string& path, platform::PathMode mode);
  // Makes the hold file: a copy of the file when `copy` and it exists, else
  // empty. Listed in the marker before it is made.
  void hold(Target& t, bool copy);
  // Where reads of a path go.
  std::string read_path(const std::string& path, platform::PathMode mode, platform::PathMode& real_mode);
  void write_marker(bool swap);

  platform::FileSystem& inner_;
  std::string data_dir_;
  std::string store_ext_;
  std::string program_;
  std::string marker_;
  State state_ = State::Open;
  std::map<std::string, std::shared_ptr<Target>> targets_;  // by name
  std::vector<std::string> order_;                          // names in the order held
};

}  // namespace kv
