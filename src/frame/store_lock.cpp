#include "frame/store_lock.h"

#include "base/run_error.h"
#include "platform/files/name_part.h"

namespace kv {

std::unique_ptr<platform::HeldLock> take_store_lock(Job& job, const std::string& data_dir,
                                                    const std::string& store_ext) {
  // A bad extension is the bad file name it always was, not a lock file
  // that cannot be found.
  if (platform::unsafe_name_part(store_ext)) throw RunError(kBadFileName, "store extension \"" + store_ext + "\"");
  platform::Locks* locks = job.env().locks;
  if (!locks) return nullptr;
  const std::string path = job.fs().resolve(data_dir + kStoreLockStem + "." + store_ext, platform::PathMode::Suite);
  const double start = job.clock().monotonic();
  for (;;) {
    if (auto lock = locks->try_lock(path)) return lock;
    if (job.clock().monotonic() - start >= kStoreLockWait) break;
    job.clock().sleep(kStoreLockPause);
  }
  const std::string message = "Store " + store_ext + " is in use by another job";
  job.screen().print_line(message);
  throw RunError(kPermissionDenied, message + " (" + path + ")");
}

}  // namespace kv
