/*
 * Grants a lock by putting its path in a set shared with the handle, whose destructor takes the
 * path out again.
 */
#include "support/fake_locks.h"

namespace kv::testing {
namespace {

class FakeHeldLock : public platform::HeldLock {
 public:
  // Sharing ownership of the set lets a handle be destroyed after its FakeLocks.
  FakeHeldLock(std::shared_ptr<std::set<std::string>> held, std::string path)
      : held_(std::move(held)), path_(std::move(path)) {}
  ~FakeHeldLock() override { held_->erase(path_); }

 private:
  std::shared_ptr<std::set<std::string>> held_;
  std::string path_;
};

}  // namespace

std::unique_ptr<platform::HeldLock> FakeLocks::try_lock(const std::string& path, const std::string& holder) {
  ++tries;
  if (elsewhere_.count(path) || held_->count(path)) return nullptr;
  holders_[path] = holder;
  held_->insert(path);
  taken.push_back(path);
  return std::make_unique<FakeHeldLock>(held_, path);
}

}  // namespace kv::testing
