// Which program file a hand-off or a child runs: the exact spelling first,
// else a case variant that is a program; names that could leave the program
// directory refused.
#include "platform/process/program_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "base/run_error.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

struct File {
  const char* name;
  bool runnable;
};

// `wanted` is the name asked for. `error` is compared only when `found` is null, so rows that find
// a program leave it 0.
struct Case {
  const char* what;
  std::vector<File> files;
  const char* wanted;
  const char* found;  // the file's name; nullptr when an error
  int error;
};

TEST(ProgramPath, FindsTheProgramOrSaysWhyNot) {
  // The capital K (0x4B) comes before k (0x6B) in byte order, so Kv0000 is chosen over kV0000
  // although it is listed second. An exact spelling that cannot be run does not hide a variant
  // that can.
  const std::vector<Case> cases = {
      {"exact spelling wins", {{"KV0000", true}, {"kv0000", true}}, "kv0000", "kv0000", 0},
      {"another case", {{"KV0000", true}}, "kv0000", "KV0000", 0},
      {"exact spelling no program", {{"kv0000", false}, {"KV0000", true}}, "kv0000", "KV0000", 0},
      {"first case variant in byte order", {{"kV0000", true}, {"Kv0000", true}}, "kv0000", "Kv0000", 0},
      {"no program", {{"kv0000", false}}, "kv0000", nullptr, kFileNotFound},
      {"missing", {}, "kv0000", nullptr, kFileNotFound},
      {"empty name", {}, "", nullptr, kBadFileName},
      {"parent directory", {}, "../kv0000", nullptr, kBadFileName},
      {"subdirectory", {}, "sub/kv0000", nullptr, kBadFileName},
      {"backslash", {}, "a\\b", nullptr, kBadFileName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, since a program left over from an earlier row could be found
    // as a case variant.
    testing::FakeEnv fake;
    for (const auto& file : c.files) {
      // Files are runnable or not by their mode alone: the content is the same, and chmod sets the
      // bits exactly, whatever the umask.
      std::ofstream(fake.path(file.name)) << "#!/bin/sh\n";
      ::chmod(fake.path(file.name).c_str(), file.runnable ? 0755 : 0644);
    }
    if (c.found) {
      EXPECT_EQ(program_path(fake.dir(), c.wanted), fake.path(c.found));
    } else {
      EXPECT_EQ(testing::error_number_of([&] { program_path(fake.dir(), c.wanted); }), c.error);
    }
  }
}

TEST(ProgramPath, AnEmptyProgramDirectoryIsTheCurrentOne) {
  testing::FakeEnv fake;
  std::ofstream(fake.path("KV0VP")) << "#!/bin/sh\n";
  ::chmod(fake.path("KV0VP").c_str(), 0755);
  fake.chdir_into();
  // The empty directory becomes "./" in the result, joined to the name as it is spelled on disk.
  EXPECT_EQ(program_path("", "kv0vp"), "./KV0VP");
}

}  // namespace
}  // namespace kv::platform
