/*
 * Takes the locks that keep a second night off an installation, and keeps a note beside each that
 * names its holder. take_installation_lock goes through the paths in order, reads the note of a
 * lock it cannot get and from it either refuses or waits for the same night. The result holds one
 * lock for every path or none at all. leave_installation_lock must be given the same paths, since
 * it matches them by count, and takes the notes away before the locks.
 */
#include "night/installation_lock.h"

#include <filesystem>
#include <sstream>

#include "platform/files/locked_files.h"

namespace kv::night {

std::string holder_text(const LockHolder& h) {
  return "night " + h.night + "\nstarted " + h.started + "\nprocess " + std::to_string(h.process) + "\n";
}

// The three keys may come in any order and other keys are passed over, but a note lacking one of
// them counts as no holder at all.
std::optional<LockHolder> parse_holder(const std::string& text) {
  LockHolder h;
  std::istringstream in(text);
  bool night = false, started = false, process = false;
  for (std::string line; std::getline(in, line);) {
    // Only the first space splits, so "started 1988-01-04 23:30:00" keeps the space inside its
    // value.
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "night") {
      h.night = value;
      night = true;
    } else if (key == "started") {
      h.started = value;
      started = true;
    } else if (key == "process") {
      try {
        h.process = std::stoi(value);
        process = true;
      } catch (const std::logic_error&) {}
    }
  }
  if (!night || !started || !process) return std::nullopt;
  return h;
}

std::vector<std::string> installation_lock_paths(const std::string& data_dir, const std::string& block_path) {
  std::string dir = data_dir.empty() ? "./" : data_dir;
  if (dir.back() != '/') dir += '/';
  return {dir + "KVNIGHT.LCK", block_path + ".night.lck"};
}

std::string absolute_night_dir(const std::string& dir) {
  std::error_code ec;
  auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  if (ec) return dir;
  std::string out = path.string();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

namespace {

// How long a start gives a holder without a note to write it, and how
// often it looks.
constexpr double kNoteWait = 2;
constexpr double kNotePause = 0.05;

std::optional<LockHolder> holder_of(platform::FileSystem& fs, const std::string& lock_path) {
  auto text = fs.read_file(lock_path + ".who", platform::PathMode::Exact);
  if (!text) return std::nullopt;
  return parse_holder(*text);
}

}  // namespace

InstallationLock take_installation_lock(platform::FileSystem& fs, platform::Clock& clock,
                                        const std::vector<std::string>& paths, const LockHolder& me,
                                        double wait_seconds, const std::function<void(const LockHolder&)>& waiting) {
  InstallationLock out;
  bool told = false;
  for (const auto& path : paths) {
    auto lock = platform::take_lock(path, 0);
    std::optional<LockHolder> holder;
    // A holder without its note is a night in its first instant.
    for (double waited = 0; !lock && !(holder = holder_of(fs, path)) && waited < kNoteWait; waited += kNotePause) {
      // The note is read only after the lock was refused, and each pause is followed by another
      // try for the lock, so a holder that leaves meanwhile ends the loop too. Two seconds in
      // pauses of 0.05 make about 40 tries.
      clock.sleep(kNotePause);
      lock = platform::take_lock(path, 0);
    }
    if (!lock) {
      if (!holder || holder->night != me.night) {
        out.held.clear();
        out.refused_by = holder ? *holder : LockHolder{"(a night starting, which has not said which)", "", 0};
        return out;
      }
      if (!told) waiting(*holder);
      told = true;
      lock = platform::take_lock(path, wait_seconds);
      if (!lock) {
        out.held.clear();
        out.timed_out = true;
        return out;
      }
    }
    fs.replace_file(path + ".who", holder_text(me), platform::PathMode::Exact);
    out.held.push_back(std::move(lock));
  }
  return out;
}

void leave_installation_lock(platform::FileSystem& fs, InstallationLock& lock, const std::vector<std::string>& paths) {
  // A refused or timed-out take holds nothing, so the counts differ and the notes, which are the
  // other holder's, stay.
  if (lock.held.size() != paths.size()) return;
  for (const auto& path : paths)
    if (fs.exists(path + ".who", platform::PathMode::Exact)) fs.remove(path + ".who", platform::PathMode::Exact);
  lock.held.clear();
}

}  // namespace kv::night
