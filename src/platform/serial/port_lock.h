// Keeps two programs from driving one serial port at once. Both locks are
// flock()s on an open descriptor: they last while the port is open and go
// with the process, so a program that dies leaves no stale lock behind.
#pragma once

#include <string>

#include "platform/posix_io.h"

namespace kv::platform {

// Locks the opened device `fd` (the lock is on the device itself, so every
// path that names it shares it). Another holder is RunError(68) naming
// `path`.
void lock_device(int fd, const std::string& path);

// Takes the lock file of the network port HOST:PORT in `lock_dir` (empty:
// lock_directory()); the lock is held while the returned descriptor is
// open. Another holder is RunError(68) naming the port and, when the file
// tells, the holder's process id.
Fd lock_network_port(const std::string& lock_dir, const std::string& host, const std::string& port);

// The directory for lock files when none is configured: /run/lock when this
// program may write there, else /tmp.
std::string lock_directory();

// The lock file's name for HOST:PORT: "kv-rfc2217-HOST-PORT.lock", every
// character of HOST other than letters, digits, '.' and '-' written as '_'.
std::string network_lock_name(const std::string& host, const std::string& port);

}  // namespace kv::platform
