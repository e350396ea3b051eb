// Locks for tests: a set of lock files, some of them held by "another
// process" (hold_elsewhere) so that a job finds its store taken.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/locks.h"

namespace kv::testing {

class FakeLocks : public platform::Locks {
 public:
  std::unique_ptr<platform::HeldLock> try_lock(const std::string& path) override;

  void hold_elsewhere(const std::string& path) { elsewhere_.insert(path); }
  void release_elsewhere(const std::string& path) { elsewhere_.erase(path); }
  bool held(const std::string& path) const { return held_->count(path) > 0; }
  int tries = 0;                   // calls of try_lock
  std::vector<std::string> taken;  // paths, in the order this process took them

 private:
  std::set<std::string> elsewhere_;
  std::shared_ptr<std::set<std::string>> held_ = std::make_shared<std::set<std::string>>();
};

}  // namespace kv::testing
