/*
 * Stands between a run and the file system and diverts changes to the store's files into hold
 * files, recorded in a marker. Each file call asks target() whether the path belongs to the store;
 * if not, it passes straight to the inner file system. Otherwise the shared Target says whether
 * the file is untouched, held or dropped, and so which file on disk answers. commit() or discard()
 * ends the run, and settle_store_changes() completes from the marker alone what a stopped run left
 * behind.
 */
#include "frame/store_changes.h"

#include <cstring>
#include <sstream>

#include "base/run_error.h"
#include "platform/files/path_match.h"

namespace kv {
namespace {

constexpr const char* kMarkerFormat = "KVDSWAP 1";

bool ends_with_ignoring_case(const std::string& text, const std::string& end) {
  // The length test comes first because the subtraction would wrap round for a text shorter than
  // the ending.
  return text.size() >= end.size() &&
         platform::same_name_ignoring_case(std::string_view(text).substr(text.size() - end.size()), end);
}

// A name the marker may list: one component inside the data directory.
bool is_plain_name(const std::string& name) {
  return !platform::is_bad_file_name(name) && name.find('/') == std::string::npos;
}

std::string marker_path(const std::string& data_dir, const std::string& store_ext) {
  // Nothing is put between directory and name, so data_dir must bring its own trailing separator.
  return data_dir + kSwapMarkerStem + "." + store_ext;
}

}  // namespace

std::string format_change_list(const StoreChangeList& list) {
  std::string text = std::string(kMarkerFormat) + "\n";
  text += "program " + list.program + "\n";
  text += std::string("state ") + (list.swap ? "swap" : "hold") + "\n";
  for (const auto& name : list.put) text += "put " + name + "\n";
  for (const auto& name : list.drop) text += "drop " + name + "\n";
  return text;
}

// Strict on purpose, since files are renamed and removed on its word: an unknown key, a line
// without a space or a missing state line rejects the whole text. A missing program line is
// accepted and leaves the name empty.
std::optional<StoreChangeList> parse_change_list(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMarkerFormat) return std::nullopt;
  StoreChangeList list;
  bool state = false;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, space);
    // The value runs to the end of the line, so a file name may itself contain spaces.
    const std::string value = line.substr(space + 1);
    if (key == "program") {
      list.program = value;
    } else if (key == "state" && (value == "hold" || value == "swap")) {
      list.swap = value == "swap";
      state = true;
    } else if ((key == "put" || key == "drop") && is_plain_name(value)) {
      (key == "put" ? list.put : list.drop).push_back(value);
    } else {
      return std::nullopt;
    }
  }
  if (!state) return std::nullopt;
  return list;
}

std::optional<SettledRun> settle_store_changes(platform::FileSystem& fs, const std::string& data_dir,
                                               const std::string& store_ext) {
  using platform::PathMode;
  // Resolved once to the name on disk; everything after works on exact names.
  const std::string marker = fs.resolve(marker_path(data_dir, store_ext), PathMode::Suite);
  const auto text = fs.read_file(marker, PathMode::Exact);
  if (!text) return std::nullopt;
  const auto list = parse_change_list(*text);
  // Thrown before any file is touched, and the marker stays, so later runs stop here too until it
  // is dealt with.
  if (!list) throw RunError(kInputPastEnd, marker + " cannot be read: the store's files need a look");
  for (const auto& name : list->put) {
    const std::string real = data_dir + name;
    const std::string hold = real + kHoldSuffix;
    // In a swap, a missing hold file means its rename was done before the interruption. In the
    // hold state it was not yet made or is already gone.
    if (!fs.exists(hold, PathMode::Exact)) continue;  // already in place
    if (list->swap) {
      fs.rename(hold, real, PathMode::Exact);
    } else {
      fs.remove(hold, PathMode::Exact);
    }
  }
  // Under "state hold" the drop names need no work: remove() merely notes the drop, and the file
  // itself is still on disk.
  if (list->swap) {
    for (const auto& name : list->drop) {
      if (fs.exists(data_dir + name, PathMode::Exact)) fs.remove(data_dir + name, PathMode::Exact);
    }
  }
  // The marker goes last. If this is interrupted earlier, the next run reads the same list again
  // and the existence tests skip what is already done.
  fs.remove(marker, PathMode::Exact);
  return SettledRun{list->program, list->swap};
}

// A record file of the store: reads come from the file itself until the run
// writes it (or another handle of the run has), then everything goes to its
// hold file.
class HeldRecordFile : public platform::RecordFile {
 public:
  HeldRecordFile(StoreChanges& owner, std::shared_ptr<StoreChanges::Target> target, std::size_t record_length)
      : owner_(owner), target_(std::move(target)), record_length_(record_length) {
    if (!target_->held && !target_->dropped && owner_.inner_.exists(target_->real, platform::PathMode::Exact)) {
      file_ = owner_.inner_.open_records(target_->real, record_length_, platform::PathMode::Exact);
    } else {
      // file_ stays null here; the target is now held, so the first call to current() opens the
      // hold file.
      owner_.hold(*target_, false);  // the open creates a missing file empty
    }
  }

  std::size_t record_length() const override { return record_length_; }
  std::uint64_t length() override { return current(false).length(); }
  void read(std::int64_t record, char* buffer) override { current(false).read(record, buffer); }
  void write(std::int64_t record, const char* buffer) override { current(true).write(record, buffer); }
  void read_many(std::int64_t first, std::int64_t count, char* buffer) override {
    current(false).read_many(first, count, buffer);
  }
  void write_many(std::int64_t first, std::int64_t count, const char* buffer) override {
    current(true).write_many(first, count, buffer);
  }

 private:
  // Picks the file for one access. The first write makes the hold file, then the handle is
  // reopened on it. A handle that only reads switches over at its next access once another handle
  // has caused the hold, because both share the Target.
  platform::RecordFile& current(bool writing) {
    if (writing && !target_->held) owner_.hold(*target_, true);
    if (target_->held && !on_hold_) {
      file_ = owner_.inner_.open_records(target_->hold(), record_length_, platform::PathMode::Exact);
      on_hold_ = true;
    }
    return *file_;
  }

  StoreChanges& owner_;
  std::shared_ptr<StoreChanges::Target> target_;
  std::size_t record_length_;
  std::unique_ptr<platform::RecordFile> file_;
  bool on_hold_ = false;
};

StoreChanges::StoreChanges(platform::FileSystem& inner, std::string data_dir, std::string store_ext,
                           std::string program)
    : inner_(inner), data_dir_(std::move(data_dir)), store_ext_(std::move(store_ext)), program_(std::move(program)) {
  // Uses the members, as the parameters have already been moved from.
  marker_ = inner_.resolve(marker_path(data_dir_, store_ext_), platform::PathMode::Suite);
}

// A run that ends without commit(), for instance by an exception, is undone here. After a commit,
// finished or begun, discard() does nothing.
StoreChanges::~StoreChanges() {
  try {
    discard();
  } catch (const RunError&) {
    // Left for the next run to settle.
  }
}

std::shared_ptr<StoreChanges::Target> StoreChanges::target(const std::string& path, platform::PathMode mode) {
  // Once commit() has begun swapping or discard() has been called, paths are no longer diverted.
  if (state_ != State::Open || store_ext_.empty()) return nullptr;
  const std::string real = inner_.resolve(path, mode);
  if (real.size() <= data_dir_.size() || real.compare(0, data_dir_.size(), data_dir_) != 0) return nullptr;
  const std::string name = real.substr(data_dir_.size());
  // The name must also pass the test of parse_change_list, or the marker would be unreadable to
  // the next run.
  if (!is_plain_name(name) || !ends_with_ignoring_case(name, "." + store_ext_)) return nullptr;
  // The marker carries the store's extension too, and must not be held as if it were data.
  if (real == marker_) return nullptr;
  // One Target per name, so that all handles see the same state. An entry here is no change yet;
  // order_ lists the files that are held or dropped.
  auto& slot = targets_[name];
  if (!slot) slot = std::make_shared<Target>(Target{name, real});
  return slot;
}

// Rewrites the whole marker from order_. A listed target is either held or dropped, never both, so
// each name appears once.
void StoreChanges::write_marker(bool swap) {
  StoreChangeList list{program_, swap, {}, {}};
  for (const auto& name : order_) {
    const Target& t = *targets_.at(name);
    if (t.held) list.put.push_back(name);
    if (t.dropped) list.drop.push_back(name);
  }
  inner_.replace_file(marker_, format_change_list(list), platform::PathMode::Exact);
}

void StoreChanges::hold(Target& t, bool copy) {
  if (t.held) return;
  // A dropped file is in order_ already; listing it again would make commit() rename its hold file
  // twice.
  const bool listed = t.dropped;
  t.held = true;
  t.dropped = false;
  if (!listed) order_.push_back(t.name);
  // Listed before the hold file exists: a kill in between leaves an entry that settling skips,
  // while the other order could leave a hold file no marker names.
  write_marker(false);
  std::optional<std::string> content;
  // A file dropped earlier in the run is still on disk with its old content, so it must come back
  // empty instead of being copied.
  if (copy && !listed) content = inner_.read_file(t.real, platform::PathMode::Exact);
  inner_.replace_file(t.hold(), content.value_or(std::string()), platform::PathMode::Exact);
}

void StoreChanges::commit() {
  if (state_ != State::Open) return;
  // A run that changed nothing leaves no marker and touches no file.
  if (order_.empty()) {
    state_ = State::Done;
    return;
  }
  write_marker(true);  // from here on the run counts
  // From here discard() refuses to act, so if a rename below fails the hold files and the marker
  // remain for settle_store_changes() to finish.
  state_ = State::Swapping;
  for (const auto& name : order_) {
    const Target& t = *targets_.at(name);
    if (t.held) inner_.rename(t.hold(), t.real, platform::PathMode::Exact);
    // A file both created and removed within the run is listed as dropped but was never in place.
    if (t.dropped && inner_.exists(t.real, platform::PathMode::Exact)) {
      inner_.remove(t.real, platform::PathMode::Exact);
    }
  }
  inner_.remove(marker_, platform::PathMode::Exact);
  state_ = State::Done;
}

void StoreChanges::discard() {
  if (state_ != State::Open) return;
  // Set before the removals, so a failure among them is not retried by the destructor; the marker
  // still says hold and the next run clears the rest.
  state_ = State::Done;
  if (order_.empty()) return;
  for (const auto& name : order_) {
    const Target& t = *targets_.at(name);
    if (inner_.exists(t.hold(), platform::PathMode::Exact)) inner_.remove(t.hold(), platform::PathMode::Exact);
  }
  // Removed after the hold files, which stay listed until they are gone.
  if (inner_.exists(marker_, platform::PathMode::Exact)) inner_.remove(marker_, platform::PathMode::Exact);
}

std::string StoreChanges::resolve(const std::string& path, platform::PathMode mode) {
  return inner_.resolve(path, mode);
}

// Gives the path to read and, through real_mode, the mode that goes with it: store files are
// already resolved and need Exact. It does not look at dropped, so callers must test that first or
// they would read the old file still on disk.
std::string StoreChanges::read_path(const std::string& path, platform::PathMode mode, platform::PathMode& real_mode) {
  const auto t = target(path, mode);
  real_mode = t ? platform::PathMode::Exact : mode;
  if (!t) return path;
  return t->held ? t->hold() : t->real;
}

bool StoreChanges::exists(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.exists(path, mode);
  // The file is on disk until commit(), but for the run it is gone.
  if (t->dropped) return false;
  return inner_.exists(t->held ? t->hold() : t->real, platform::PathMode::Exact);
}

std::uint64_t StoreChanges::size(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.size(path, mode);
  if (t->dropped) return 0;
  return inner_.size(t->held ? t->hold() : t->real, platform::PathMode::Exact);
}

std::unique_ptr<platform::RecordFile> StoreChanges::open_records(const std::string& path, std::size_t record_length,
                                                                 platform::PathMode mode) {
  auto t = target(path, mode);
  if (!t) return inner_.open_records(path, record_length, mode);
  // Refused before the record file is built, because building it can already create a hold file
  // and a marker entry.
  if (record_length == 0) throw RunError(kIllegalFunctionCall, path);
  return std::make_unique<HeldRecordFile>(*this, std::move(t), record_length);
}

std::unique_ptr<platform::TextWriter> StoreChanges::open_output(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.open_output(path, mode);
  // No copy, since the old content is about to be replaced; open_append needs one.
  hold(*t, false);
  return inner_.open_output(t->hold(), platform::PathMode::Exact);
}

std::unique_ptr<platform::TextWriter> StoreChanges::open_append(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.open_append(path, mode);
  hold(*t, true);
  return inner_.open_append(t->hold(), platform::PathMode::Exact);
}

std::unique_ptr<platform::TextReader> StoreChanges::open_input(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (t && t->dropped) throw RunError(kFileNotFound, path);
  platform::PathMode real_mode = mode;
  return inner_.open_input(read_path(path, mode, real_mode), real_mode);
}

std::optional<std::string> StoreChanges::read_file(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (t && t->dropped) return std::nullopt;
  platform::PathMode real_mode = mode;
  return inner_.read_file(read_path(path, mode, real_mode), real_mode);
}

void StoreChanges::replace_file(const std::string& path, std::string_view content, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.replace_file(path, content, mode);
  hold(*t, false);
  inner_.replace_file(t->hold(), content, platform::PathMode::Exact);
}

void StoreChanges::remove(const std::string& path, platform::PathMode mode) {
  const auto t = target(path, mode);
  if (!t) return inner_.remove(path, mode);
  // Asks this object, not the disk, so removing the same file twice fails the second time.
  if (!exists(path, mode)) throw RunError(kFileNotFound, path);
  if (t->held) inner_.remove(t->hold(), platform::PathMode::Exact);
  // Noted before held is cleared: a held file is in order_ already and must not be added twice.
  const bool listed = t->held;
  t->held = false;
  t->dropped = true;
  if (!listed) order_.push_back(t->name);
  write_marker(false);
}

void StoreChanges::rename(const std::string& from, const std::string& to, platform::PathMode mode) {
  // When either name is a store file, the rename becomes a read, a write and a remove through this
  // object, so that it is held and undone like other changes. The whole content passes through
  // memory.
  if (!target(from, mode) && !target(to, mode)) return inner_.rename(from, to, mode);
  const auto content = read_file(from, mode);
  if (!content) throw RunError(kFileNotFound, from);
  replace_file(to, *content, mode);
  remove(from, mode);
}

}  // namespace kv
