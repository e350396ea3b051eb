// One night per installation. The lock is the installation's own (a file
// in its data directory and one beside its block), not the night
// directory's: a second night with another night_dir or another poll date
// would meet the first one's ports in use and write the same block.
//
// Beside each lock a note says whose it is ("LOCK.who": the night's
// directory, when and by which process it started), so that a second start
// can say at once what it meets: the same night (its chains may still run
// after a power cut: it waits for them) or another one (refused at once).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/files/files.h"
#include "platform/files/locks.h"

namespace kv::night {

struct LockHolder {
  std::string night;    // the night's directory, as an absolute path
  std::string started;  // YYYY-MM-DD HH:MM:SS
  int process = 0;
};

std::string holder_text(const LockHolder& holder);
std::optional<LockHolder> parse_holder(const std::string& text);

// The lock files of an installation: its data directory's and its block's.
std::vector<std::string> installation_lock_paths(const std::string& data_dir, const std::string& block_path);

struct InstallationLock {
  std::vector<std::unique_ptr<platform::HeldLock>> held;
  std::optional<LockHolder> refused_by;  // another night holds it: nothing is held
  bool timed_out = false;                // the same night's chains still held it after the wait
};

// Takes every lock of `paths`. Held by another night: refused at once. Held
// by the same night: `waiting` is told who holds it, then it waits up to
// `wait_seconds`. A holder that has not written its note yet (a night
// starting this instant) is given a moment to write it, so that the
// refusal can name it.
InstallationLock take_installation_lock(platform::FileSystem& fs, platform::Clock& clock,
                                        const std::vector<std::string>& paths, const LockHolder& me,
                                        double wait_seconds, const std::function<void(const LockHolder&)>& waiting);

// The notes go before the locks: a note is there only while its night (or
// a chain it left running) holds the installation, so that a night starting
// never reads an earlier night's note as its holder's.
void leave_installation_lock(platform::FileSystem& fs, InstallationLock& lock, const std::vector<std::string>& paths);

// The night's directory as the lock note names it.
std::string absolute_night_dir(const std::string& dir);

}  // namespace kv::night
