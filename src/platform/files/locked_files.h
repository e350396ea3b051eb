// Files that several processes share: whole appends under a lock, and a lock
// that says a directory's owner is still at work.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/locks.h"

namespace kv::platform {

// Appends `bytes` to the file (created when missing) in one write under an
// exclusive flock, so that two writers never interleave; with `sync` the
// data is on disk when it returns. A failure is a RunError with the OS
// reason.
void append_whole(const std::string& path, std::string_view bytes, bool sync);

// Makes the directory and its parents when missing; a RunError when it
// cannot.
void make_directories(const std::string& path);

// The night's lock: an exclusive flock on a file, held while the object
// lives. Unlike the store locks (platform/locks.h) its descriptor is
// inherited by child programs and survives their exec, so the lock stays
// taken until the last of them has ended too.
//
// Takes the lock, waiting at most `wait_seconds` (sleeping, not spinning);
// nullptr when someone else still holds it. A file that cannot be opened is
// a RunError.
std::unique_ptr<HeldLock> take_lock(const std::string& path, double wait_seconds);

}  // namespace kv::platform
