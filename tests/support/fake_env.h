// FakeEnv: a ready Env of test doubles for one test.
//
//   kv::testing::FakeEnv fake;          // fresh temporary directory
//   kv::platform::Env& env = fake.env;  // hand this to the code under test
//
// What env points at:
//   env.fs        the real POSIX file system (fake.files()); paths are the
//                 test's own, so name files with fake.path("KVDPOS.005") or
//                 use fake.dir() (with a trailing "/") as the data directory.
//                 use_memory_files() points it at fake.memory instead;
//                 count_files() wraps whatever it points at in a
//                 CountingFileSystem (fake.counting()) and returns it.
//   env.clock     fake.clock, a FakeClock: 1988-01-04 10:00:00, monotonic
//                 1000.0; sleep() and advance() move it.
//   env.keyboard  fake.keys, a ScriptKeyboard on fake.clock: push("\r"),
//                 push_script("12{ENTER}{WAIT 2}{ESC}"); exhausted() when
//                 empty (then a wait for a key press gets ENTER).
//   env.screen    fake.screen with fake.display (a RecordingDisplay); read
//                 rows with fake.screen.row_text(r) or fake.row(r) (trimmed
//                 UTF-8). No dump path unless the test sets one.
//   env.printer   fake.printer (RecordingPrinter: .output; fail_next(n)).
//   env.speaker   fake.speaker (RecordingSpeaker: .tones, .beeps).
//   env.launcher  fake.launcher (RecordingLauncher: .calls; returns).
//   env.serial    fake.serial (NoSerialPorts: every open is error 68) until
//                 a serial double is plugged in.
//   env.diagnostics  fake.diagnostics (RecordingDiagnostics: .failures, .notices).
//   env.locks     fake.locks (FakeLocks: hold_elsewhere(path) makes a lock
//                 file taken by another process).
//   env.block_path  fake.path("KVBLOCK"); env.access_code the default.
//
// chdir_into() makes the temporary directory the current directory (for the
// files the suite names without a directory) until the FakeEnv is destroyed.
// The directory and everything in it is removed by the destructor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console/script_keyboard.h"
#include "platform/env.h"
#include "support/counting_file_system.h"
#include "support/fake_clock.h"
#include "support/fake_locks.h"
#include "support/memory_file_system.h"
#include "support/recording_devices.h"

namespace kv::testing {

class FakeEnv {
 public:
  FakeEnv();
  ~FakeEnv();
  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

  // The temporary directory, ending in "/".
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + name; }

  // Plain file helpers on exact paths under dir() (set-up and checks).
  void write_file(const std::string& name, const std::string& content) const;
  // The file's bytes; empty when missing (see has_file).
  std::string read_file(const std::string& name) const;
  bool has_file(const std::string& name) const;

  // Screen row r (1-25) as UTF-8 with trailing blanks removed.
  std::string row(int r) const;

  void use_memory_files() { env.fs = &memory; }
  CountingFileSystem& count_files();
  CountingFileSystem& counting() { return count_files(); }
  platform::FileSystem& files() { return *files_; }

  void chdir_into();

  // Declared first so that everything below can point at them.
 private:
  std::string dir_;
  std::unique_ptr<platform::FileSystem> files_;
  std::vector<std::unique_ptr<CountingFileSystem>> counting_;  // earlier ones may still count open files
  std::string old_cwd_;

 public:
  MemoryFileSystem memory;
  FakeClock clock;
  platform::ScriptKeyboard keys{"", clock};
  RecordingDisplay display;
  platform::Screen screen{&display};
  RecordingPrinter printer;
  RecordingSpeaker speaker;
  RecordingLauncher launcher;
  NoSerialPorts serial;
  RecordingDiagnostics diagnostics;
  FakeLocks locks;
  platform::Env env;
};

}  // namespace kv::testing
