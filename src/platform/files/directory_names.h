// The case-blind name look-up of a job: each directory is listed once and
// its names kept, brought up to date by the job's own creates, renames and
// removals and by the notices of what other programs change. Where no
// notices come (a network file system, no notice channel to be had), a
// look-up that finds nothing in the kept names lists the directory afresh,
// once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::platform {

// A name made or removed in a watched directory by anyone.
struct NameChange {
  enum Kind {
    Made,
    Removed,
    Lost,        // notices were dropped: every kept directory must be read again
    WatchEnded,  // the directory went or moved: no more notices for it
  };
  Kind kind;
  std::string dir;  // as passed to watch()
  std::string name;
};

// What the look-up needs of the file system: the seam tests count through.
class DirectorySource {
 public:
  virtual ~DirectorySource() = default;
  // Whether a path names anything (a dangling link counts).
  virtual bool present(const std::string& path) = 0;
  // The names in dir ("" is the current directory); empty if unreadable.
  virtual std::vector<std::string> list(const std::string& dir) = 0;
  // Starts notices of the names made and removed in dir; false when none
  // can come, so the kept names may go stale.
  virtual bool watch(const std::string& dir) = 0;
  // The notices that came since the last call, oldest first.
  virtual std::vector<NameChange> changes() = 0;
};

// The real source: lstat, readdir and inotify.
std::unique_ptr<DirectorySource> make_posix_directory_source();

class DirectoryNames {
 public:
  explicit DirectoryNames(std::unique_ptr<DirectorySource> source);

  // The on-disk path of a suite path: the exact spelling if it is there,
  // else the suite's own (upper-case) spelling, else the first name in byte
  // order that differs only in case, else the upper-case spelling for a
  // new file. RunError(64) for a bad name.
  std::string resolve(const std::string& path);

  // The job's own changes, by on-disk path.
  void made(const std::string& path);
  void removed(const std::string& path);

 private:
  struct Kept {
    bool watched = false;
    bool stale = false;
    // Lower-case name -> its spellings, in byte order.
    std::unordered_map<std::string, std::set<std::string>> names;
  };
  // The kept names of dir, read first if they were not kept (read_now set).
  Kept& kept(const std::string& dir, bool& read_now);
  void read_directory(const std::string& dir, Kept& k);
  void take_changes();
  static void add(Kept& k, const std::string& name);
  static void drop(Kept& k, const std::string& name);
  // The first kept spelling of name that is still there.
  const std::string* find(const std::string& dir, Kept& k, const std::string& name);

  std::unique_ptr<DirectorySource> source_;
  std::mutex mutex_;
  std::map<std::string, Kept> dirs_;
};

}  // namespace kv::platform
