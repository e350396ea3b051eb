// The lock of one store's files for the run of a job: the lock file
// data directory + "KVDLOCK." + store extension. Every job that changes a
// store's files takes it first, so two jobs on one store never interleave
// their updates; a job that finds it taken waits a few seconds, then stops
// with a clear message rather than wait all night.
#pragma once

#include <memory>
#include <string>

#include "frame/job.h"
#include "platform/files/locks.h"

namespace kv {

inline constexpr const char* kStoreLockStem = "KVDLOCK";
inline constexpr double kStoreLockWait = 5.0;   // seconds on the monotonic clock
inline constexpr double kStoreLockPause = 0.2;  // between tries

// The lock, held until the object goes (nullptr when the job's Env has no
// locks). Still taken after the wait: the screen shows "Store EXT is in use
// by another job" and it is RunError(70) for the job's trap.
std::unique_ptr<platform::HeldLock> take_store_lock(Job& job, const std::string& data_dir,
                                                    const std::string& store_ext);

}  // namespace kv
