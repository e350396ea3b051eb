// Advisory locks on lock files: how two jobs on one store keep out of each
// other's way. A lock is held while its object lives and goes with the
// process (a killed job holds nothing), and an exec does not pass it on.
#pragma once

#include <memory>
#include <string>

namespace kv::platform {

class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class Locks {
 public:
  virtual ~Locks() = default;
  // Takes the lock of the file at `path` (created empty when missing) at
  // once, or gives nullptr when another holder has it. A file that cannot be
  // opened, or is not a regular file of its own (a symbolic link, a FIFO, a
  // file with a second name), is a RunError. Taken, the file says who holds
  // it: `holder` and this process's number, one line, which stays until
  // the next holder writes its own (a job hands off and is killed holding
  // it, never letting it go in its own time).
  virtual std::unique_ptr<HeldLock> try_lock(const std::string& path, const std::string& holder = {}) = 0;
  // Who the lock file says holds it (the line its last holder wrote, in
  // printable characters); empty when it says nothing.
  virtual std::string holder(const std::string& path) = 0;
};

// Open file description locks (F_OFD_SETLK): held per open file, so two
// opens in one process exclude each other too.
std::unique_ptr<Locks> make_file_locks();

}  // namespace kv::platform
