// Locks for tests: a set of lock files, some of them held by "another
// process" (hold_elsewhere) so that a job finds its store taken.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/locks.h"

namespace kv::testing {

class FakeLocks : public platform::Locks {
 public:
  std::unique_ptr<platform::HeldLock> try_lock(const std::string& path, const std::string& holder = {}) override;
  std::string holder(const std::string& path) override {
    auto it = holders_.find(path);
    return it == holders_.end() ? std::string() : it->second;
  }

  void hold_elsewhere(const std::string& path, const std::string& holder = "KV0CLOSE since 1988-04-10 05:59:58") {
    elsewhere_.insert(path);
    holders_[path] = holder;
  }
  void release_elsewhere(const std::string& path) { elsewhere_.erase(path); }
  bool held(const std::string& path) const { return held_->count(path) > 0; }
  int tries = 0;                   // calls of try_lock
  std::vector<std::string> taken;  // paths, in the order this process took them

 private:
  std::set<std::string> elsewhere_;
  std::map<std::string, std::string> holders_;
  std::shared_ptr<std::set<std::string>> held_ = std::make_shared<std::set<std::string>>();
};

}  // namespace kv::testing
