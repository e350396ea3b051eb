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
  // opened, or is not a regular file, is a RunError.
  virtual std::unique_ptr<HeldLock> try_lock(const std::string& path) = 0;
};

// Open file description locks (F_OFD_SETLK): held per open file, so two
// opens in one process exclude each other too.
std::unique_ptr<Locks> make_file_locks();

}  // namespace kv::platform
