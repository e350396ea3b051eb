// Suite file names: which file a name finds, which it creates, which it
// refuses.
#include "platform/files/path_match.h"

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

// Checks how a suite file name becomes a path, first in the parts that need no disk and then
// whole. Choosing among listed names, refusing bad names and splitting off the directory are
// tested on plain strings. The tests on disk then put files in a temporary directory and compare
// the full path that resolve_suite_path gives.
struct ChooseCase {
  std::vector<std::string> names;
  std::string wanted;
  std::optional<std::string> found;
};

TEST(ChooseName, ExactSpellingWinsThenCaseInsensitiveInByteOrder) {
  // The fourth case shows the tie: both names match without regard to case, and "KvdIndx.005"
  // wins, though listed second, because 'V' and 'v' aside, 'K' (0x4B) sorts before 'k' (0x6B).
  const ChooseCase cases[] = {
      {{"KVDINDX.005"}, "kvdindx.005", "KVDINDX.005"},
      {{"kvdindx.005", "KVDINDX.005"}, "KVDINDX.005", "KVDINDX.005"},
      {{"kvdindx.005", "KVDINDX.005"}, "kvdindx.005", "kvdindx.005"},
      {{"kvdindx.005", "KvdIndx.005"}, "KVDINDX.005", "KvdIndx.005"},
      {{"KVDINDX.006"}, "kvdindx.005", std::nullopt},
      {{"KVDINDX.0055"}, "kvdindx.005", std::nullopt},
      {{}, "x", std::nullopt},
      // Only ASCII letters fold: code page 437 bytes stay as they are.
      {{"\x80X"}, "\x87x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_name(c.names, c.wanted), c.found) << c.wanted;
}

TEST(BadFileName, RefusesEmptyDotsAndBackslashes) {
  // One dot may stand anywhere, even first; two in a row are refused wherever they are, and so is
  // a lone dot.
  const std::pair<const char*, bool> cases[] = {
      {"KVDPOS.005", false}, {"savecom", false}, {"DO.BAT", false}, {".profile", false}, {"", true},
      {".", true},           {"..", true},       {"a..b", true},    {"a\\b", true},      {"KVDPOS..", true},
  };
  for (auto [name, bad] : cases) EXPECT_EQ(is_bad_file_name(name), bad) << name;
}

TEST(SplitPath, KeepsTheDirectoryAsAPrefix) {
  // The slash stays with the directory, so `dir` + `name` gives the path back, even where one of
  // them is empty.
  EXPECT_EQ(split_path("data/x/KVDPOS.005").dir, "data/x/");
  EXPECT_EQ(split_path("data/x/KVDPOS.005").name, "KVDPOS.005");
  EXPECT_EQ(split_path("KVDELOG").dir, "");
  EXPECT_EQ(split_path("dir/").name, "");
}

class ResolveOnDisk : public ::testing::Test {
 protected:
  testing::FakeEnv fake;
};

TEST_F(ResolveOnDisk, FindsExistingFilesInAnyCaseAndCreatesNewOnesInUpperCase) {
  fake.write_file("KVDINDX.005", "");
  fake.write_file("kvdpos.005", "");
  fake.write_file("KVDPOS.005", "");
  // "Kvdpos.005" matches neither spelling on disk exactly, so byte order picks the upper-case one.
  const std::pair<std::string, std::string> cases[] = {
      {"kvdindx.005", "KVDINDX.005"}, {"KvdIndx.005", "KVDINDX.005"}, {"kvdpos.005", "kvdpos.005"},
      {"KVDPOS.005", "KVDPOS.005"},   {"Kvdpos.005", "KVDPOS.005"},   {"newfile.txt", "NEWFILE.TXT"},
  };
  for (const auto& [asked, on_disk] : cases) EXPECT_EQ(resolve_suite_path(fake.path(asked)), fake.path(on_disk));
}

TEST_F(ResolveOnDisk, DirectoryPartIsTakenAsItStands) {
  fake.write_file("KVDFIN.005", "");
  // The directory is not case-folded, only the last component.
  std::string upper_dir = fake.dir();
  EXPECT_EQ(resolve_suite_path(upper_dir + "kvdfin.005"), upper_dir + "KVDFIN.005");
  // No "sub" is made here: the prefix comes back as written, not shortened.
  EXPECT_EQ(resolve_suite_path(upper_dir + "sub/../kvdfin.005"), upper_dir + "sub/../KVDFIN.005");
}

TEST_F(ResolveOnDisk, BadNamesAreErrorSixtyFour) {
  // The empty name leaves just the directory with its slash, so the last component is empty.
  for (std::string name : {"", "..", "a..b", "x\\y"}) {
    try {
      resolve_suite_path(fake.path(name));
      ADD_FAILURE() << name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kBadFileName) << name;
    }
  }
}

}  // namespace
}  // namespace kv::platform
