// A job killed at its first, second, ... write in turn, on the files of a
// FakeEnv's directory held in memory: once the next job has settled the
// store, its files are as before the run or as after it, and a run after
// the kill gives the files of one run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "storefiles/store_transaction.h"
#include "support/fake_env.h"
#include "support/killing_file_system.h"
#include "support/memory_file_system.h"

namespace kv::testing {

using FileMap = std::map<std::string, std::string>;

// `run` runs the job on fake.env (whose fs the helper points at each disk).
inline void expect_before_or_after_at_every_kill(FakeEnv& fake, const std::string& store_ext,
                                                 const std::function<void()>& run) {
  FileMap initial;
  for (const auto& entry : std::filesystem::directory_iterator(fake.dir())) {
    const std::string name = entry.path().filename().string();
    initial[fake.path(name)] = fake.read_file(name);
  }
  // The store's files: the data directory but for the block file, which
  // the hand-off writes after the run.
  const auto store_of = [&](const MemoryFileSystem& disk) {
    FileMap files;
    for (const auto& path : disk.paths()) {
      if (path.rfind(fake.dir(), 0) == 0 && path != fake.env.block_path) files[path] = *disk.get(path);
    }
    return files;
  };
  const auto names_of = [](const FileMap& files) {
    std::string names;
    for (const auto& [path, content] : files) names += path + " (" + std::to_string(content.size()) + " bytes) ";
    return names;
  };
  const auto load = [&](MemoryFileSystem& disk) {
    for (const auto& [path, content] : initial) disk.set(path, content);
  };

  MemoryFileSystem clean;
  load(clean);
  const FileMap before = store_of(clean);
  KillingFileSystem counting(clean, 0);
  fake.env.fs = &counting;
  run();
  const FileMap after = store_of(clean);
  ASSERT_NE(before, after);
  const std::int64_t writes = counting.writes_up_to_the_last_but(fake.env.block_path);
  ASSERT_GT(writes, 2);

  for (std::int64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    MemoryFileSystem disk;
    load(disk);
    KillingFileSystem killer(disk, n);
    fake.env.fs = &killer;
    EXPECT_THROW(run(), ProcessKilled);

    MemoryFileSystem settled;
    for (const auto& [path, content] : store_of(disk)) settled.set(path, content);
    storefiles::settle_store(settled, fake.dir(), store_ext);
    const FileMap seen = store_of(settled);
    EXPECT_TRUE(seen == before || seen == after) << names_of(seen);

    fake.env.fs = &disk;
    run();
    EXPECT_EQ(store_of(disk), after) << names_of(store_of(disk));
  }
}

}  // namespace kv::testing
