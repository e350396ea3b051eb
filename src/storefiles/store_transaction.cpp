/*
 * Gives a job a file system in which one store's files are copies in memory, and puts the changed
 * ones on the disk together at commit. The file calls first ask copy_of(), which maps the path to
 * a store file and loads it on first use; a path outside the store goes on to the inner file
 * system. put_in_place() and settle_store() are two halves of one protocol: the first writes hold
 * files and a marker before it renames, the second reads a marker left behind and repeats the
 * renames. So settle_store() must run before a transaction reads the store.
 */
#include "storefiles/store_transaction.h"

#include <sstream>

#include "base/run_error.h"
#include "platform/files/memory_files.h"
#include "platform/files/path_match.h"
#include "storefiles/store_path.h"

namespace kv::storefiles {
namespace {

using platform::FileSystem;
using platform::PathMode;

// The parsers compare this line whole, so a marker of one form is refused by the other form's
// parser.
constexpr const char* kMarkerFormat = "KVDSWAP 2";
// What the suite's earlier forms left.
constexpr const char* kOldMarkerFormat = "KVDSWAP 1";
constexpr const char* kOldHoldSuffix = ".hold";
constexpr const char* kOldJournalStem = "KVDCLOSE";
constexpr const char* kOldJournalProgram = "KV0CLOSE";

// The text must be longer than the ending: "KVDPOS.005" ends with ".005", but a file named just
// ".005" does not count.
bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  return text.size() > end.size() && platform::same_name_ignoring_case(text.substr(text.size() - end.size()), end);
}

// A name a marker may list: one component inside the data directory.
bool is_plain_name(const std::string& name) {
  return !platform::is_bad_file_name(name) && name.find('/') == std::string::npos;
}

// The throw leaves the marker or journal where it is, so the next settle_store() stops there too.
[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
  throw RunError(kInputPastEnd, path + " " + why + ": the store's files need a look before any job changes them");
}

struct OldChangeList {
  TransactionList list;
  bool swap = false;
};

// The conversion's marker before the store transaction: "state hold" for a
// run under way, "state swap" for one that had got to its end.
std::optional<OldChangeList> parse_old_change_list(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kOldMarkerFormat) return std::nullopt;
  OldChangeList old;
  bool state = false;
  while (std::getline(in, line)) {
    // Splits at the first space, so a value may hold further spaces. A line with none, a blank one
    // included, voids the whole marker.
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, space);
    const std::string value = line.substr(space + 1);
    if (key == "program") {
      old.list.program = value;
    } else if (key == "state" && (value == "hold" || value == "swap")) {
      old.swap = value == "swap";
      state = true;
    } else if ((key == "put" || key == "drop") && is_plain_name(value)) {
      (key == "put" ? old.list.put : old.list.drop).push_back(value);
    } else {
      return std::nullopt;
    }
  }
  // Without a state line it cannot be told whether the hold files were complete, so the marker
  // counts as unreadable.
  if (!state) return std::nullopt;
  return old;
}

// Puts the listed hold files in place and removes the dropped files. A hold
// file already renamed is gone; one that is not a plain file was not made
// by the suite and is never put in a store file's place.
void roll_forward(FileSystem& fs, const std::string& data_dir, const TransactionList& list, const char* suffix,
                  const std::string& marker) {
  // Can be run again after another kill. With A and B listed and a kill after A's rename, the
  // second run finds A's hold file missing, skips it and renames B's.
  for (const auto& name : list.put) {
    const std::string real = data_dir + name;
    const std::string hold = real + suffix;
    const auto kind = fs.kind(hold, PathMode::Exact);
    if (kind == FileSystem::Kind::Missing) continue;
    if (kind != FileSystem::Kind::Regular) unreadable(marker, "names " + hold + ", which is not a plain file");
    fs.rename(hold, real, PathMode::Exact);
  }
  for (const auto& name : list.drop) {
    // An earlier run may have removed it already.
    if (fs.kind(data_dir + name, PathMode::Exact) != FileSystem::Kind::Missing) {
      fs.remove(data_dir + name, PathMode::Exact);
    }
  }
  // The renames must be on the disk before the caller removes the marker; otherwise a power cut
  // could keep the removal, lose a rename and leave nothing that tells of it.
  fs.sync_directory(marker, PathMode::Exact);
}

std::optional<SettledJob> settle_marker(FileSystem& fs, const std::string& data_dir, const std::string& store_ext) {
  // Resolved once and used as the exact name from here on, so that reading, syncing and removing
  // concern the same file.
  const std::string marker = fs.resolve(transaction_marker_path(data_dir, store_ext), PathMode::Suite);
  const auto text = fs.read_file(marker, PathMode::Exact);
  if (!text) return std::nullopt;
  SettledJob settled;
  // The current form is tried first; its parser gives nullopt for the older one, which then gets
  // its turn. A text neither takes stops the job before anything is changed.
  if (const auto list = parse_transaction_list(*text)) {
    roll_forward(fs, data_dir, *list, kHoldSuffix, marker);
    settled = {list->program, true};
  } else if (const auto old = parse_old_change_list(*text)) {
    // A run that had not got to its swap left only hold files: the sweep
    // below takes them.
    if (old->swap) roll_forward(fs, data_dir, old->list, kOldHoldSuffix, marker);
    settled = {old->list.program, old->swap};
  } else {
    unreadable(marker, "cannot be read");
  }
  // Last, so that a kill before this point leaves the marker and the next job does the work again.
  fs.remove(marker, PathMode::Exact);
  return settled;
}

// The close's journal before the store transaction: one stem a line, each
// with its hold file STEM.EXT.HLD.
std::optional<SettledJob> settle_old_journal(FileSystem& fs, const std::string& data_dir,
                                             const std::string& store_ext) {
  // The journal has no state line: that it exists is taken as the commit, and its files are rolled
  // forward.
  const std::string journal = fs.resolve(store_file_path(data_dir, kOldJournalStem, store_ext), PathMode::Suite);
  const auto text = fs.read_file(journal, PathMode::Exact);
  if (!text) return std::nullopt;
  TransactionList list{kOldJournalProgram, {}, {}};
  std::istringstream in(*text);
  for (std::string stem; std::getline(in, stem);) {
    if (stem.empty()) continue;
    // Checked before the stem becomes part of a path.
    if (!is_plain_name(stem)) unreadable(journal, "names a file outside the data directory");
    const std::string path = fs.resolve(store_file_path(data_dir, stem, store_ext), PathMode::Suite);
    // Cuts the directory off again, as roll_forward() puts it back: "data/KVDPOS.005" with "data/"
    // gives "KVDPOS.005". This needs resolve() to leave the directory part as it was.
    list.put.push_back(path.substr(data_dir.size()));
  }
  roll_forward(fs, data_dir, list, kHoldSuffix, journal);
  fs.remove(journal, PathMode::Exact);
  return SettledJob{kOldJournalProgram, true};
}

// ".KVDSWAP.005.tmp4242_0": the temporary file a replacement of one of the
// store's files writes beside it (platform's replace_file) before its
// rename, left by a kill in between.
bool is_replacement_temp(const std::string& name, const std::string& ext) {
  if (name.size() < 2 || name[0] != '.') return false;
  const std::string mark = ext + ".tmp";
  std::size_t at = name.size();
  for (;;) {
    // Goes from dot to dot, from the end backwards. In ".KVDSWAP.005.tmp4242_0" with ".005", the
    // dot of ".tmp" at 12 does not match ".005.tmp", the one at 8 does, and the tail is "4242_0".
    at = name.rfind('.', at - 1);
    // Position 0 is the leading dot, with no file name before it. Stopping there also keeps at - 1
    // from wrapping round.
    if (at == std::string::npos || at == 0) return false;
    if (name.size() - at >= mark.size() && platform::same_name_ignoring_case(name.substr(at, mark.size()), mark)) break;
  }
  // "<pid>_<n>" after it.
  const std::string tail = name.substr(at + mark.size());
  const auto underscore = tail.find('_');
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Both parts must be digits and not empty, so "4242_" and "4242_0_1" are not taken for temporary
  // files.
  return underscore != std::string::npos && digits(std::string_view(tail).substr(0, underscore)) &&
         digits(std::string_view(tail).substr(underscore + 1));
}

// Hold files no marker names (a job killed before its commit) and the
// temporary files of replacements a kill cut short. None is ever read; they
// go so that nothing of a broken-off job stays in the directory.
void sweep_leftovers(FileSystem& fs, const std::string& data_dir, const std::string& store_ext) {
  const std::string ext = "." + store_ext;
  for (const auto& name : fs.list(data_dir)) {
    // The extension is part of the ending, so settling store 005 leaves "KVDPOS.006.HLD" alone.
    // The marker's own hold file matches too, which clears up after a kill just before its rename.
    const bool hold = ends_with_ignoring_case(name, ext + kHoldSuffix) || ends_with_ignoring_case(name, ext + ".hold");
    if (!hold && !is_replacement_temp(name, ext)) continue;
    try {
      fs.remove(data_dir + name, PathMode::Exact);
    } catch (const RunError&) {
      // One that cannot go (a directory someone made) is never read either;
      // a hold file of that name is refused when it is made.
    }
  }
}

// An oversized store file, for its readers to see its length.
class ReadOnlyRecordFile : public platform::RecordFile {
 public:
  ReadOnlyRecordFile(std::unique_ptr<platform::RecordFile> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}
  std::size_t record_length() const override { return file_->record_length(); }
  std::uint64_t length() override { return file_->length(); }
  void read(std::int64_t record, char* buffer) override { file_->read(record, buffer); }
  // The wrapped file is the one on the disk: a write passed on would change the store before the
  // commit.
  void write(std::int64_t, const char*) override { refuse(); }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    file_->read_many(first, count, buffer);
  }
  void write_many(std::int64_t, std::int64_t, const char*) override { refuse(); }

 private:
  [[noreturn]] void refuse() const { throw RunError(kOutOfMemory, path_ + " is too large to change"); }
  std::unique_ptr<platform::RecordFile> file_;
  std::string path_;
};

}  // namespace

// Must stay within what parse_transaction_list() accepts: the format line, then lines of a key,
// one space and a value.
std::string format_transaction_list(const TransactionList& list) {
  std::string text = std::string(kMarkerFormat) + "\n";
  text += "program " + list.program + "\n";
  for (const auto& name : list.put) text += "put " + name + "\n";
  for (const auto& name : list.drop) text += "drop " + name + "\n";
  return text;
}

std::optional<TransactionList> parse_transaction_list(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMarkerFormat) return std::nullopt;
  TransactionList list;
  bool program = false;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    // One bad line voids the whole list, since acting on the rest would put just some of the job's
    // files in place.
    if (space == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, space);
    const std::string value = line.substr(space + 1);
    if (key == "program") {
      list.program = value;
      program = true;
    } else if ((key == "put" || key == "drop") && is_plain_name(value)) {
      (key == "put" ? list.put : list.drop).push_back(value);
    } else {
      return std::nullopt;
    }
  }
  // The program line is written first: a marker without one is cut short.
  if (!program) return std::nullopt;
  return list;
}

std::string transaction_marker_path(const std::string& data_dir, const std::string& store_ext) {
  return store_file_path(data_dir, kTransactionMarkerStem, store_ext);
}

std::optional<SettledJob> settle_store(FileSystem& fs, const std::string& data_dir, const std::string& store_ext) {
  auto settled = settle_marker(fs, data_dir, store_ext);
  // If both a marker and a journal were left, both are settled and the journal's result is the one
  // returned.
  if (auto journal = settle_old_journal(fs, data_dir, store_ext)) settled = journal;
  // Must come after both: before them it would delete the hold files a broken-off commit still
  // needs.
  sweep_leftovers(fs, data_dir, store_ext);
  return settled;
}

// Settles nothing itself, and keeps a reference to the inner file system, which must outlive the
// transaction. The marker's name is built from the members, as the parameters have been moved
// from.
StoreTransaction::StoreTransaction(FileSystem& inner, std::string data_dir, std::string store_ext, std::string program)
    : inner_(inner), data_dir_(std::move(data_dir)), store_ext_(std::move(store_ext)), program_(std::move(program)) {
  marker_ = inner_.resolve(transaction_marker_path(data_dir_, store_ext_), PathMode::Suite);
}

StoreTransaction::Copy* StoreTransaction::copy_of(const std::string& path, PathMode mode, Use use) {
  if (store_ext_.empty()) return nullptr;
  // A job names the same few files again and again: each is looked up on
  // the disk once.
  const std::string key = (mode == PathMode::Suite ? "S" : "E") + path;
  auto known = store_names_.find(key);
  if (known == store_names_.end()) {
    const std::string real = inner_.resolve(path, mode);
    std::string name;
    // The marker is kept out, so that a job cannot take it for one of its store files and have it
    // listed in itself.
    if (real.size() > data_dir_.size() && real.compare(0, data_dir_.size(), data_dir_) == 0 && real != marker_) {
      name = real.substr(data_dir_.size());
      // "KVDPOS.005" is a store file for "005"; "KVDPOS.005.HLD" is not, as it ends in another
      // extension.
      if (!is_plain_name(name) || !ends_with_ignoring_case(name, "." + store_ext_)) name.clear();
    }
    // A path that is no store file is remembered too, as "". The answers stay for the
    // transaction's life, through commit() and discard().
    known = store_names_.emplace(key, name).first;
  }
  if (known->second.empty()) return nullptr;
  return &load(known->second, data_dir_ + known->second, use);
}

StoreTransaction::Copy& StoreTransaction::load(const std::string& name, const std::string& real, Use use) {
  // Copies are kept by name on the disk, so two paths that resolve to one file share one copy. Map
  // entries do not move, so the pointers copy_of() gives hold until the copies are cleared.
  auto it = copies_.find(name);
  if (it != copies_.end()) {
    Copy& known = it->second;
    // An earlier caller meant to overwrite the file but has not done so: the contents are filled
    // in now from what was read then.
    if (use == Use::contents && !known.bytes_current) {
      *known.bytes = known.original;
      known.bytes_current = true;
    }
    return known;
  }
  Copy copy;
  copy.real = real;
  switch (inner_.kind(real, PathMode::Exact)) {
    // A missing file gets an entry as well, so the disk is not asked again.
    case Kind::Missing:
      break;
    case Kind::Link:
      throw RunError(kPathFileAccessError, real +
                                               " is a symbolic link: a store file must be a plain file in the data "
                                               "directory (put the file itself in place of the link)");
    case Kind::Other:
      throw RunError(kPathFileAccessError, real + " is not a regular file");
    case Kind::Regular:
      if (inner_.size(real, PathMode::Exact) > platform::kLargestWholeFile) {
        // bytes and original both stay empty, so changed() sees no difference and a commit leaves
        // the file alone.
        copy.was_there = copy.there = copy.oversized = true;
        break;
      }
      if (auto content = inner_.read_file(real, PathMode::Exact)) {
        copy.was_there = copy.there = true;
        // Needed even for an overwrite, to compare with at the commit.
        copy.original = std::move(*content);
        // For an overwrite the second copy is spared. With bytes_current false, changed() ignores
        // the empty bytes until the new content is there.
        if (use == Use::contents)
          *copy.bytes = copy.original;
        else
          copy.bytes_current = false;
      }
      break;
  }
  return copies_.emplace(name, std::move(copy)).first->second;
}

std::vector<StoreTransaction::Copy*> StoreTransaction::put_in_place() {
  TransactionList list{program_, {}, {}};
  std::vector<Copy*> changed;
  for (auto& [name, copy] : copies_) {
    // Compares contents: a file rewritten with the same bytes is not put, and one both created and
    // removed since the last commit appears in neither list.
    if (!copy.changed()) continue;
    (copy.there ? list.put : list.drop).push_back(name);
    changed.push_back(&copy);
  }
  if (!list.put.empty() || !list.drop.empty()) {
    // The marker goes in whole or not at all (a cut one would stop the
    // store for a look): written beside with the hold files, then renamed.
    const std::string marker_text = format_transaction_list(list);
    std::vector<SyncedFile> holds;
    for (const auto& name : list.put) {
      const Copy& copy = copies_.at(name);
      holds.push_back({copy.real + kHoldSuffix, *copy.bytes});
    }
    holds.push_back({marker_ + kHoldSuffix, marker_text});
    // The contents must be on the disk before the marker gets its name, or a power cut could leave
    // a marker naming hold files that are not whole. A failure up to here leaves the store's files
    // as they were.
    inner_.write_synced_together(holds, PathMode::Exact);
    inner_.sync_directory(marker_, PathMode::Exact);
    inner_.rename(marker_ + kHoldSuffix, marker_, PathMode::Exact);
    // Without this sync, a power cut could keep some of the renames below and lose the marker,
    // leaving a half-changed store that nothing would finish.
    inner_.sync_directory(marker_, PathMode::Exact);
    // From here the job counts: settle_store() finishes what follows.
    for (const auto& name : list.put) {
      const Copy& copy = copies_.at(name);
      // If this or a later step throws, the marker stays and the next settle_store() carries on
      // from it.
      inner_.rename(copy.real + kHoldSuffix, copy.real, PathMode::Exact);
    }
    for (const auto& name : list.drop) {
      const Copy& copy = copies_.at(name);
      if (inner_.kind(copy.real, PathMode::Exact) != Kind::Missing) inner_.remove(copy.real, PathMode::Exact);
    }
    // As in roll_forward(): the renames and removals must be on the disk before the marker goes.
    inner_.sync_directory(marker_, PathMode::Exact);
    inner_.remove(marker_, PathMode::Exact);
  }
  return changed;
}

void StoreTransaction::commit() {
  // An unchanged copy already holds what is on the disk.
  for (Copy* copy : put_in_place()) {
    // What was just written becomes the state to compare with, so a second commit straight after
    // writes nothing. The bytes themselves stay in place, and files opened on them go on working.
    copy->was_there = copy->there;
    copy->original = copy->there ? *copy->bytes : std::string();
  }
}

void StoreTransaction::commit_last() {
  put_in_place();
  // A file still open keeps its bytes through the shared pointer, but what is written to it from
  // here on reaches no commit.
  copies_.clear();
}

void StoreTransaction::refuse_oversized(const Copy& copy) {
  if (copy.oversized) throw RunError(kOutOfMemory, copy.real + " is too large to read whole");
}

void StoreTransaction::discard() { copies_.clear(); }

// The reference lasts until the copy gets new bytes or is let go: replace_file(), remove(),
// commit_last() and discard() each end it unless an open file still holds the old string.
std::string& StoreTransaction::bytes(const std::string& path, PathMode mode) {
  Copy* copy = copy_of(path, mode);
  if (!copy) throw RunError(kBadFileName, path + " is not a file of store " + store_ext_);
  refuse_oversized(*copy);
  copy->there = true;
  return *copy->bytes;
}

std::string StoreTransaction::resolve(const std::string& path, PathMode mode) { return inner_.resolve(path, mode); }

bool StoreTransaction::exists(const std::string& path, PathMode mode) {
  // Even this question loads the file on first use, and so throws for a link or a special file.
  const Copy* copy = copy_of(path, mode);
  return copy ? copy->there : inner_.exists(path, mode);
}

std::uint64_t StoreTransaction::size(const std::string& path, PathMode mode) {
  const Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.size(path, mode);
  // An oversized file has no bytes in memory, so its length is asked of the disk.
  if (copy->oversized) return inner_.size(copy->real, PathMode::Exact);
  return copy->there ? copy->bytes->size() : 0;
}

std::unique_ptr<platform::RecordFile> StoreTransaction::open_records(const std::string& path, std::size_t record_length,
                                                                     PathMode mode) {
  Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.open_records(path, record_length, mode);
  if (record_length == 0) throw RunError(kIllegalFunctionCall, path);
  if (copy->oversized) {
    // Opened on the disk itself, as there is no copy to work on; the wrapper refuses writes.
    return std::make_unique<ReadOnlyRecordFile>(inner_.open_records(copy->real, record_length, PathMode::Exact),
                                                copy->real);
  }
  copy->there = true;  // an open creates a missing file empty
  return std::make_unique<platform::MemoryRecordFile>(copy->bytes, record_length);
}

std::unique_ptr<platform::TextWriter> StoreTransaction::open_output(const std::string& path, PathMode mode) {
  Copy* copy = copy_of(path, mode, Use::overwrite);
  if (!copy) return inner_.open_output(path, mode);
  copy->oversized = false;
  copy->there = true;
  // Empties the shared string itself, so whoever has the file open sees it cut, unlike after
  // replace_file().
  copy->bytes->clear();
  // Left false, the next load() for contents would copy the original over what was written, and
  // changed() would miss the new text.
  copy->bytes_current = true;
  // A file written anew is mostly about as long as it was: room for that at once.
  copy->bytes->reserve(copy->original.size());
  return std::make_unique<platform::MemoryTextWriter>(copy->bytes);
}

std::unique_ptr<platform::TextWriter> StoreTransaction::open_append(const std::string& path, PathMode mode) {
  // Asks for the contents, since the new text goes after the old.
  Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.open_append(path, mode);
  refuse_oversized(*copy);
  copy->there = true;
  return std::make_unique<platform::MemoryTextWriter>(copy->bytes);
}

std::unique_ptr<platform::TextReader> StoreTransaction::open_input(const std::string& path, PathMode mode) {
  const Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.open_input(path, mode);
  // Reading does not create a missing file, unlike the record, output and append opens.
  if (!copy->there) throw RunError(kFileNotFound, path);
  refuse_oversized(*copy);
  return std::make_unique<platform::MemoryTextReader>(*copy->bytes);
}

std::optional<std::string> StoreTransaction::read_file(const std::string& path, PathMode mode) {
  const Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.read_file(path, mode);
  if (!copy->there) return std::nullopt;
  refuse_oversized(*copy);
  return *copy->bytes;
}

void StoreTransaction::replace_file(const std::string& path, std::string_view content, PathMode mode) {
  Copy* copy = copy_of(path, mode, Use::overwrite);
  if (!copy) return inner_.replace_file(path, content, mode);
  // A new file under the name: what has the old one open keeps it.
  copy->oversized = false;
  // The new string is built before the old one is let go, so content may be a view into the old
  // bytes.
  copy->bytes = std::make_shared<std::string>(content);
  copy->bytes_current = true;
  copy->there = true;
}

void StoreTransaction::replace_name(const std::string& path, std::string_view content, PathMode mode) {
  // Asked with overwrite, so that content about to be replaced is not copied first. For a store
  // file the kind of replacement makes no difference: the commit decides how it reaches the disk.
  if (!copy_of(path, mode, Use::overwrite)) return inner_.replace_name(path, content, mode);
  replace_file(path, content, mode);
}

void StoreTransaction::write_synced(const std::string& path, std::string_view content, PathMode mode) {
  if (!copy_of(path, mode, Use::overwrite)) return inner_.write_synced(path, content, mode);
  replace_file(path, content, mode);  // on the disk with the commit
}

void StoreTransaction::sync_directory(const std::string& path, PathMode mode) {
  // A store file has nothing on the disk to sync yet; put_in_place() syncs the directory.
  if (!copy_of(path, mode)) inner_.sync_directory(path, mode);
}

platform::FileSystem::Kind StoreTransaction::kind(const std::string& path, PathMode mode) {
  const Copy* copy = copy_of(path, mode);
  if (!copy) return inner_.kind(path, mode);
  // Links and special files cannot turn up here, as load() has thrown for them.
  return copy->there ? Kind::Regular : Kind::Missing;
}

void StoreTransaction::remove(const std::string& path, PathMode mode) {
  Copy* copy = copy_of(path, mode, Use::overwrite);
  if (!copy) return inner_.remove(path, mode);
  if (!copy->there) throw RunError(kFileNotFound, path);
  // was_there stays as it was, so the commit drops a file that was on the disk and does nothing
  // for one the job had made itself.
  copy->there = false;
  copy->oversized = false;
  copy->bytes = std::make_shared<std::string>();
  // A later bytes() or open starts from an empty file: left false, load() would bring the removed
  // contents back.
  copy->bytes_current = true;
}

void StoreTransaction::rename(const std::string& from, const std::string& to, PathMode mode) {
  // Goes to the inner file system when neither name is a store file. With just one of them in the
  // store, the calls below each find their own side: the store's side waits for the commit, the
  // other changes at once.
  if (!copy_of(from, mode) && !copy_of(to, mode, Use::overwrite)) return inner_.rename(from, to, mode);
  const auto content = read_file(from, mode);
  if (!content) throw RunError(kFileNotFound, from);
  // The target is written before the source goes, so a failed write leaves the source in place.
  replace_file(to, *content, mode);
  remove(from, mode);
}

}  // namespace kv::storefiles
