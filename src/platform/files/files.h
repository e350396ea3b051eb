// The file system as the suite sees it: fixed-length record files addressed
// from record 1, sequential text files, delete and rename.
//
// Suite paths (PathMode::Suite) have their last component matched without
// regard to letter case: an existing file of the exact spelling wins, else an
// existing file whose name differs only in case, else a new file is created
// with the last component in upper case. A last component that is empty, ".",
// "..", or holds "\" or ".." is a bad file name (error 64). Paths taken from
// the environment (the block file, the printer, the screen dump) use
// PathMode::Exact and are never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

enum class PathMode { Suite, Exact };

// A fixed-length record file. Record numbers start at 1. A read past the end
// fills the record with zero bytes; a write past the end extends the file
// (the gap, if any, is zero bytes).
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual std::size_t record_length() const = 0;
  virtual std::uint64_t length() = 0;  // bytes
  // Whole records: length / record length, rounded down.
  std::int64_t record_count() { return static_cast<std::int64_t>(length() / record_length()); }
  virtual void read(std::int64_t record, char* buffer) = 0;         // record_length() bytes
  virtual void write(std::int64_t record, const char* buffer) = 0;  // record_length() bytes
  // Reads records [first, first + count) in one go into buffer (count *
  // record_length() bytes); records past the end read as zero bytes.
  virtual void read_many(std::int64_t first, std::int64_t count, char* buffer) = 0;
  virtual void write_many(std::int64_t first, std::int64_t count, const char* buffer) = 0;
};

// A sequential text file opened for output or appending. The caller supplies
// line ends ("\r\n" for every text file the suite writes).
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
};

// A sequential text file opened for input. Lines end in CR LF or LF; the
// line end is not part of the line. A final line without a line end counts.
class TextReader {
 public:
  virtual ~TextReader() = default;
  // False at the end of the file.
  virtual bool read_line(std::string& line) = 0;
  virtual bool at_end() = 0;
};

// The most a whole-file read takes (read_file): a larger file is RunError(7)
// rather than all the memory there is.
inline constexpr std::uint64_t kLargestWholeFile = 64ULL << 20;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The path a suite path names on disk (see the file comment); throws
  // RunError(64) for a bad name.
  virtual std::string resolve(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  virtual bool exists(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  // File length in bytes; 0 for a missing file.
  virtual std::uint64_t size(const std::string& path, PathMode mode = PathMode::Suite) = 0;

  // Opens a record file, creating it empty when it is missing.
  virtual std::unique_ptr<RecordFile> open_records(const std::string& path, std::size_t record_length,
                                                   PathMode mode = PathMode::Suite) = 0;
  // Creates or truncates the file.
  virtual std::unique_ptr<TextWriter> open_output(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  // Creates the file when it is missing.
  virtual std::unique_ptr<TextWriter> open_append(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  // A missing file is RunError(53).
  virtual std::unique_ptr<TextReader> open_input(const std::string& path, PathMode mode = PathMode::Suite) = 0;

  // Whole-file helpers. read_file gives nullopt for a missing file; a file
  // that is not a regular file (a device, a FIFO) is RunError(75), one
  // above kLargestWholeFile RunError(7).
  virtual std::optional<std::string> read_file(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  // Writes a temporary file in the same directory, then renames it over the
  // target, so readers see the old or the new content, never a mixture.
  // Through a symbolic link the link's target is replaced; a target that is
  // not a regular file (a device, a FIFO, a directory) is RunError(75).
  virtual void replace_file(const std::string& path, std::string_view content, PathMode mode = PathMode::Suite) = 0;
  // The same for a name the suite owns outright (the door's batch and save
  // files): whatever holds the name is replaced, a symbolic link included,
  // and never written through; only a directory there is RunError(75).
  // File systems without links may leave it to replace_file.
  virtual void replace_name(const std::string& path, std::string_view content, PathMode mode = PathMode::Suite) {
    replace_file(path, content, mode);
  }
  // A missing file is RunError(53).
  virtual void remove(const std::string& path, PathMode mode = PathMode::Suite) = 0;
  // Renames from over to (to is replaced when it exists).
  virtual void rename(const std::string& from, const std::string& to, PathMode mode = PathMode::Suite) = 0;

  // For replacements that must survive a crash of the machine, not only of
  // the program. write_synced makes the file anew, writes content and
  // returns once it is on the disk; sync_directory puts the renames made in
  // the directory holding `path` on the disk. File systems that keep nothing
  // on a disk need not override them.
  //
  // write_synced is for the files the suite makes for itself (hold files,
  // markers, files renamed into place afterwards): whatever had the name
  // before (a file, a hard link to another, a symbolic link, a FIFO) is
  // removed, never opened or followed, and the new file is created
  // exclusively with the suite's own mode and checked to be a regular file.
  virtual void write_synced(const std::string& path, std::string_view content, PathMode mode = PathMode::Suite) {
    if (exists(path, mode)) remove(path, mode);
    auto out = open_output(path, mode);
    out->write(content);
    out->flush();
  }
  // Several files made as write_synced makes each, their ways to the disk
  // started together so that they cost about one sync, not one each.
  struct SyncedFile {
    std::string path;
    std::string_view content;
  };
  virtual void write_synced_together(const std::vector<SyncedFile>& files, PathMode mode = PathMode::Suite) {
    for (const auto& file : files) write_synced(file.path, file.content, mode);
  }
  virtual void sync_directory(const std::string& path, PathMode mode = PathMode::Suite) {
    (void)path;
    (void)mode;
  }

  // What a name is, without following a symbolic link. File systems without
  // links or special files need not override it.
  enum class Kind { Missing, Regular, Link, Other };
  virtual Kind kind(const std::string& path, PathMode mode = PathMode::Suite) {
    return exists(path, mode) ? Kind::Regular : Kind::Missing;
  }
  // The names in a directory ("" is the current directory), for clearing
  // up what a killed job left; empty when it cannot be read.
  virtual std::vector<std::string> list(const std::string& dir) {
    (void)dir;
    return {};
  }
};

// The real file system (POSIX). A job keeps one for its run: it lists each
// directory once and keeps the names (see directory_names.h).
std::unique_ptr<FileSystem> make_posix_file_system();
class DirectorySource;
// The same, looking names up through `names` (tests count what it does).
std::unique_ptr<FileSystem> make_posix_file_system(std::unique_ptr<DirectorySource> names);

}  // namespace kv::platform
