/*
 * Takes a store's lock for a job by trying, pausing and trying again until it gets the lock or the
 * wait runs out. The owner's program name and start time go in with each try, so that a job that
 * gives up can name who holds the store.
 */
#include "frame/store_lock.h"

#include <cstdio>

#include "base/run_error.h"
#include "platform/files/name_part.h"

namespace kv {
namespace {

std::string since_text(const platform::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

std::unique_ptr<platform::HeldLock> take_store_lock(Job& job, const std::string& data_dir,
                                                    const std::string& store_ext) {
  // A bad extension is the bad file name it always was, not a lock file
  // that cannot be found.
  if (platform::unsafe_name_part(store_ext)) throw RunError(kBadFileName, "store extension \"" + store_ext + "\"");
  platform::Locks* locks = job.env().locks;
  // Without locks the job goes on unlocked, so callers must take nullptr as an answer, not a
  // failure.
  if (!locks) return nullptr;
  const std::string path = job.fs().resolve(data_dir + kStoreLockStem + "." + store_ext, platform::PathMode::Suite);
  const std::string holder = job.program_name() + " since " + since_text(job.clock().now());
  const double start = job.clock().monotonic();
  for (;;) {
    // The try comes before the time check, so at least one is made and one more follows the last
    // pause.
    if (auto lock = locks->try_lock(path, holder)) return lock;
    if (job.clock().monotonic() - start >= kStoreLockWait) break;
    job.clock().sleep(kStoreLockPause);
  }
  const std::string message = "Store " + store_ext + " is in use by another job";
  job.screen().print_line(message);
  // Asked only after the last try, when the holder may be gone, hence the fallback words.
  std::string held_by = locks->holder(path);
  if (held_by.empty()) held_by = "a job that did not say";
  throw RunError(kPermissionDenied, message + ": " + held_by + " (" + path + ")",
                 "Let that job end first: a job waits " + std::to_string(static_cast<int>(kStoreLockWait)) +
                     " seconds for the store, then stops. Run this one again once it has ended; a job that was "
                     "killed holds nothing.");
}

}  // namespace kv
