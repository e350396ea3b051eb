// What a job killed between its commit marker and its renames leaves on a
// store, in the store transaction's form and in the close's old journal
// form (a store upgraded in the middle of a night), for the tests that show
// the next job of every kind finishes it right after taking the lock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/fake_env.h"

namespace kv::testing {

struct LeftCommit {
  const char* form;
  void (*leave)(FakeEnv& fake);
};

inline constexpr const char* kLeftHistory = "history the killed job wrote\r\n";

inline const LeftCommit kLeftCommits[] = {
    {"store transaction",
     [](FakeEnv& fake) {
       fake.write_file("KVDSWAP.005", "KVDSWAP 2\nprogram KV0CLOSE\nput KVDHIST.005\n");
       fake.write_file("KVDHIST.005.HLD", kLeftHistory);
     }},
    {"old close journal",
     [](FakeEnv& fake) {
       fake.write_file("KVDCLOSE.005", "KVDHIST\n");
       fake.write_file("KVDHIST.005.HLD", kLeftHistory);
     }},
};

// The commit put in place, nothing of it left beside the store's files.
inline void expect_left_commit_finished(const FakeEnv& fake) {
  EXPECT_EQ(fake.read_file("KVDHIST.005"), kLeftHistory);
  for (const char* left : {"KVDSWAP.005", "KVDCLOSE.005", "KVDHIST.005.HLD"}) {
    EXPECT_FALSE(fake.has_file(left)) << left;
  }
}

}  // namespace kv::testing
