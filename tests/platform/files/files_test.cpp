// Record and text file semantics, the same for the real file system and the
// in-memory double that other tests rely on.
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/run_error.h"
#include "support/error_number.h"
#include "support/fake_env.h"

namespace kv::platform {
namespace {

using testing::FakeEnv;

// Holds the real and the in-memory file system to one set of rules for records, text lines,
// whole-file replacement, name matching and error numbers. The parameterised tests run once per
// kind: they plant bytes under an exact spelling, act through a name in suite mode, and read the
// result back under an exact spelling. The tests after them use the real file system alone, for
// what needs permissions, links, FIFOs or directories. Errors arrive as RunError and are compared
// by number.
enum class Kind { Posix, Memory };

// Runs a test against the file system its parameter names. Tests go through `fs` and `dir` and so
// need not know which kind they have.
class FilesTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Memory) fake.use_memory_files();
    // Taken after the switch above, so that the pointer is the one the chosen kind left in `env`.
    fs = fake.env.fs;
    dir = GetParam() == Kind::Memory ? std::string("mem/") : fake.dir();
  }
  // Exact mode makes the spelling part of the check: a file stored under another case counts as
  // missing. The marker text keeps a missing file apart from an empty one, which gives "".
  std::string content(const std::string& name) {
    return fs->read_file(dir + name, PathMode::Exact).value_or("<missing>");
  }
  void put(const std::string& name, const std::string& bytes) { fs->replace_file(dir + name, bytes, PathMode::Exact); }
  // Gives the number of the RunError that `f` throws, or 0 if it returns normally. Any other
  // exception passes through and fails the test.
  int error_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const RunError& e) {
      return e.number();
    }
    return 0;
  }

  FakeEnv fake;
  FileSystem* fs = nullptr;
  std::string dir;
};

TEST_P(FilesTest, OpeningAMissingRecordFileCreatesItEmptyInUpperCase) {
  auto f = fs->open_records(dir + "kvdpos.005", 10);
  EXPECT_EQ(f->record_count(), 0);
  EXPECT_TRUE(fs->exists(dir + "KVDPOS.005", PathMode::Exact));
  EXPECT_EQ(content("KVDPOS.005"), "");
}

TEST_P(FilesTest, RecordCountIsWholeRecordsOfTheLength) {
  put("T.DAT", std::string(25, 'x'));
  // 25 bytes hold two whole records of 10; the 5 left over count in the length but not as a
  // record.
  auto f = fs->open_records(dir + "t.dat", 10);
  EXPECT_EQ(f->length(), 25u);
  EXPECT_EQ(f->record_count(), 2);
}

TEST_P(FilesTest, RecordsAreAddressedFromOneAndReadPastTheEndAsZeroBytes) {
  put("T.DAT", "aaaabbbbcc");
  auto f = fs->open_records(dir + "T.DAT", 4);
  char buf[4];
  f->read(1, buf);
  EXPECT_EQ(std::string(buf, 4), "aaaa");
  // Record 3 starts at byte 8 of 10, so only "cc" comes from the file.
  f->read(3, buf);  // half a record: the rest is zero bytes
  EXPECT_EQ(std::string(buf, 4), std::string("cc\0\0", 4));
  // Record 9 would start at byte 32, wholly past the end: no error, just zero bytes over the whole
  // buffer.
  f->read(9, buf);
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
  EXPECT_EQ(f->length(), 10u) << "a read changes nothing";
}

TEST_P(FilesTest, WritePastTheEndExtendsWithAZeroGap) {
  auto f = fs->open_records(dir + "T.DAT", 3);
  // The last record goes first to make the gap: it lands on bytes 6 to 8 of an empty file. Record
  // 1 then fills bytes 0 to 2, and bytes 3 to 5, never written, must read as zero.
  f->write(3, "ccc");
  f->write(1, "aaa");
  EXPECT_EQ(f->record_count(), 3);
  EXPECT_EQ(content("T.DAT"), std::string("aaa\0\0\0ccc", 9));
}

TEST_P(FilesTest, ReadManyAndWriteManyCoverRunsOfRecords) {
  auto f = fs->open_records(dir + "T.DAT", 2);
  f->write_many(2, 3, "bbccdd");
  char buf[10];
  // Records 2 to 4 were written. Record 1 is the gap before them and record 5 lies past the end,
  // so a single run has zero bytes on both sides.
  f->read_many(1, 5, buf);
  EXPECT_EQ(std::string(buf, 10), std::string("\0\0bbccdd\0\0", 10));
  f->read_many(4, 0, buf);  // nothing to read is fine
}

TEST_P(FilesTest, RecordNumbersBelowOneAreBadRecordNumbers) {
  auto f = fs->open_records(dir + "T.DAT", 2);
  char buf[2] = {};
  EXPECT_EQ(error_of([&] { f->read(0, buf); }), kBadRecordNumber);
  EXPECT_EQ(error_of([&] { f->write(-1, buf); }), kBadRecordNumber);
  // A negative count gives the same error as a bad record number, while a count of 0 is accepted.
  EXPECT_EQ(error_of([&] { f->read_many(1, -1, buf); }), kBadRecordNumber);
}

TEST_P(FilesTest, TwoOpensOfOneFileSeeEachOthersWrites) {
  auto a = fs->open_records(dir + "T.DAT", 2);
  auto b = fs->open_records(dir + "t.dat", 2);
  // Neither handle is closed before the read, so a write may not sit in a buffer of its own
  // handle. The two spellings must also lead to one file.
  a->write(1, "xy");
  char buf[2];
  b->read(1, buf);
  EXPECT_EQ(std::string(buf, 2), "xy");
}

TEST_P(FilesTest, TextReaderTakesCrLfAndLfAndALastLineWithoutEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An end of line closes a line and does not open another: "a\r\nb\r\n" is two lines, and an
  // empty file has none. A CR at the very end of the file is dropped, though one inside a line is
  // kept.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"one\rtwo\n", {"one\rtwo"}},  // a lone CR is no line end
      {"x\r", {"x"}},
  };
  for (const auto& c : cases) {
    put("IN.TXT", c.bytes);
    auto r = fs->open_input(dir + "in.txt");
    std::vector<std::string> got;
    std::string line;
    while (r->read_line(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.bytes);
    EXPECT_TRUE(r->at_end());
  }
}

TEST_P(FilesTest, TextReaderAtEndBeforeReadingPastTheLastLine) {
  put("IN.TXT", "a\r\n");
  auto r = fs->open_input(dir + "IN.TXT");
  EXPECT_FALSE(r->at_end());
  std::string line;
  EXPECT_TRUE(r->read_line(line));
  // True as soon as the last line is taken, so a loop that tests at_end() first does not run once
  // too often.
  EXPECT_TRUE(r->at_end());
  EXPECT_FALSE(r->read_line(line));
}

TEST_P(FilesTest, OutputTruncatesAndAppendKeeps) {
  // The writer is a temporary and is gone at the end of the statement, so each open here starts
  // with the earlier one closed.
  fs->open_output(dir + "log.txt")->write("one\r\n");
  fs->open_append(dir + "LOG.TXT")->write("two\r\n");
  EXPECT_EQ(content("LOG.TXT"), "one\r\ntwo\r\n");
  fs->open_output(dir + "Log.txt")->write("three\r\n");
  EXPECT_EQ(content("LOG.TXT"), "three\r\n");
  fs->open_append(dir + "new.log")->write("x");
  EXPECT_EQ(content("NEW.LOG"), "x");
}

TEST_P(FilesTest, MissingFilesAreFileNotFoundForInputAndRemove) {
  EXPECT_EQ(error_of([&] { fs->open_input(dir + "none.txt"); }), kFileNotFound);
  EXPECT_EQ(error_of([&] { fs->remove(dir + "none.txt"); }), kFileNotFound);
  EXPECT_EQ(error_of([&] { fs->rename(dir + "none.txt", dir + "other"); }), kFileNotFound);
  // Asking about a missing file is no error: these three answer with no value, zero and false,
  // where the calls above throw.
  EXPECT_EQ(fs->read_file(dir + "none.txt"), std::nullopt);
  EXPECT_EQ(fs->size(dir + "none.txt"), 0u);
  EXPECT_FALSE(fs->exists(dir + "none.txt"));
}

TEST_P(FilesTest, RemoveAndRenameFindNamesInAnyCase) {
  put("KVDHIST.005", "old");
  put("HOLD.005", "new");
  // Both names are in the wrong case and the target exists: the source is found, and the old
  // KVDHIST.005 is replaced, not joined by a second spelling.
  fs->rename(dir + "hold.005", dir + "kvdhist.005");
  EXPECT_EQ(content("KVDHIST.005"), "new");
  EXPECT_FALSE(fs->exists(dir + "HOLD.005", PathMode::Exact));
  fs->remove(dir + "kvdhist.005");
  EXPECT_FALSE(fs->exists(dir + "KVDHIST.005"));
}

TEST_P(FilesTest, ReplaceFileSwapsTheWholeContent) {
  put("KVBLOCK", "old content that is longer");
  fs->replace_file(dir + "kvblock", "new");
  EXPECT_EQ(content("KVBLOCK"), "new");
  // Three bytes, so no tail of the longer old content is left.
  EXPECT_EQ(fs->size(dir + "KVBLOCK"), 3u);
}

TEST_P(FilesTest, BadNamesAreRefusedInSuiteModeOnly) {
  EXPECT_EQ(error_of([&] { fs->open_records(dir + "x\\y", 4); }), kBadFileName);
  EXPECT_EQ(error_of([&] { fs->open_output(dir + ".."); }), kBadFileName);
  // Exact mode gives the path back as spelled; suite mode would put a new name in upper case.
  EXPECT_EQ(fs->resolve(dir + "Mixed.Case", PathMode::Exact), dir + "Mixed.Case");
}

TEST_P(FilesTest, ANameWithANulByteIsRefusedByEveryEntryPoint) {
  put("KVDPOS.005", "kept");
  // Cut at the NUL the name would be another file: here one that exists.
  const std::string name = dir + std::string("KVDPOS.005\0/../../x", 20);
  for (const PathMode mode : {PathMode::Suite, PathMode::Exact}) {
    // Every call gets the same name in both modes, and the label tells which one failed. The
    // writing calls matter most: cut at the NUL, they would truncate, replace or remove
    // KVDPOS.005, whose content is checked after the loops.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"resolve", [&] { fs->resolve(name, mode); }},
        {"exists", [&] { fs->exists(name, mode); }},
        {"size", [&] { fs->size(name, mode); }},
        {"open_records", [&] { fs->open_records(name, 4, mode); }},
        {"open_output", [&] { fs->open_output(name, mode); }},
        {"open_append", [&] { fs->open_append(name, mode); }},
        {"open_input", [&] { fs->open_input(name, mode); }},
        {"read_file", [&] { fs->read_file(name, mode); }},
        {"replace_file", [&] { fs->replace_file(name, "x", mode); }},
        {"remove", [&] { fs->remove(name, mode); }},
        {"rename", [&] { fs->rename(name, dir + "OTHER", mode); }},
    };
    for (const auto& [what, call] : calls) {
      SCOPED_TRACE(what);
      EXPECT_EQ(error_of(call), kBadFileName);
    }
  }
  EXPECT_EQ(content("KVDPOS.005"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Both, FilesTest, ::testing::Values(Kind::Posix, Kind::Memory),
                         [](const auto& info) { return info.param == Kind::Posix ? "Posix" : "Memory"; });

// Behaviour only the real file system has.
class PosixFiles : public ::testing::Test {
 protected:
  FakeEnv fake;
  // Bound from `fake`, so it must stay declared after it: members are initialised in order of
  // declaration.
  FileSystem& fs = fake.files();
};

TEST_F(PosixFiles, ReplaceFileLeavesNoTemporaryFileBehind) {
  fake.write_file("KVBLOCK", "old");
  fs.replace_file(fake.path("KVBLOCK"), "new", PathMode::Exact);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fake.dir())) names.push_back(e.path().filename());
  // Comparing the whole listing catches a leftover under any name.
  EXPECT_EQ(names, std::vector<std::string>{"KVBLOCK"});
  EXPECT_EQ(fake.read_file("KVBLOCK"), "new");
}

TEST_F(PosixFiles, ReplaceFileNeverPutsAFileWhereADirectoryIs) {
  std::filesystem::create_directory(fake.path("KVBLOCK"));
  fake.write_file("KVBLOCK/inside", "kept");
  // Any error will do. What counts is that the directory keeps its file and that the failed
  // attempt leaves nothing beside it.
  EXPECT_NE(testing::error_number_of([&] { fs.replace_file(fake.path("KVBLOCK"), "new", PathMode::Exact); }), 0);
  EXPECT_TRUE(std::filesystem::is_directory(fake.path("KVBLOCK")));
  EXPECT_EQ(fake.read_file("KVBLOCK/inside"), "kept");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fake.dir())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"KVBLOCK"});
}

TEST_F(PosixFiles, ReplaceFileKeepsTheOldContentWhenItCannotWrite) {
  fake.write_file("KVBLOCK", "old");
  ::chmod(fake.dir().c_str(), 0555);
  // Stays 0 if nothing is thrown, which the check below then reports.
  int number = 0;
  try {
    fs.replace_file(fake.path("KVBLOCK"), "new", PathMode::Exact);
  } catch (const RunError& e) {
    number = e.number();
  }
  ::chmod(fake.dir().c_str(), 0755);
  // Permission bits do not hold root back. The skip comes after the directory's mode is put back,
  // so it is writable again on either way out.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  EXPECT_EQ(number, kPermissionDenied);
  EXPECT_EQ(fake.read_file("KVBLOCK"), "old");
}

TEST_F(PosixFiles, AReadOnlyRecordFileOpensForReadingAndRefusesWrites) {
  fake.write_file("DAT005.005", "abcd");
  ::chmod(fake.path("DAT005.005").c_str(), 0444);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  // The open itself must succeed without write permission; only the write is refused.
  auto f = fs.open_records(fake.path("dat005.005"), 4);
  char buf[4];
  f->read(1, buf);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  try {
    f->write(1, buf);
    ADD_FAILURE() << "write allowed";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kPathFileAccessError);
  }
}

TEST_F(PosixFiles, ADirectoryMissingFromThePathIsAnError) {
  try {
    fs.open_output(fake.path("nodir/") + "X.TXT");
    ADD_FAILURE();
  } catch (const RunError& e) {
    // A missing directory gives the same number as a missing file.
    EXPECT_EQ(e.number(), kFileNotFound);
  }
}

// Files that are not plain files: a whole read of a device or a FIFO must
// neither hang nor fill the memory, and a replacement never turns a device,
// a FIFO or a link into a plain file.
TEST(PosixSpecialFiles, AWholeReadRefusesDevicesAndFifosAtOnce) {
  FakeEnv fake;
  ASSERT_EQ(::mkfifo(fake.path("fifo").c_str(), 0600), 0);
  // One gives bytes without end, the other has no writer, so a plain blocking open would wait.
  for (const std::string& path : {std::string("/dev/zero"), fake.path("fifo")}) {
    SCOPED_TRACE(path);
    try {
      fake.files().read_file(path, PathMode::Exact);
      ADD_FAILURE() << "read";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kPathFileAccessError);
    }
  }
}

TEST(PosixSpecialFiles, AReplacementGoesThroughALinkAndNeverOverANonRegularFile) {
  FakeEnv fake;
  FileSystem& fs = fake.files();
  fake.write_file("real", "old");
  // The target is relative and is looked up in the link's own directory.
  ASSERT_EQ(::symlink("real", fake.path("link").c_str()), 0);
  fs.replace_file(fake.path("link"), "new", PathMode::Exact);
  EXPECT_EQ(fake.read_file("real"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(fake.path("link")));

  ASSERT_EQ(::mkfifo(fake.path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("fifo", fake.path("to_fifo").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", fake.path("dangling").c_str()), 0);
  // A FIFO, a link to one and a link to nothing: following the link must end at a regular file, or
  // the call is refused.
  for (const char* name : {"fifo", "to_fifo", "dangling"}) {
    SCOPED_TRACE(name);
    try {
      fs.replace_file(fake.path(name), "x", PathMode::Exact);
      ADD_FAILURE() << "replaced";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), kPathFileAccessError);
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fake.path("fifo")));
  EXPECT_TRUE(std::filesystem::is_symlink(fake.path("dangling")));
}

// A name the suite owns: whatever holds it gives way to a new regular file,
// and nothing a link points to is written, created or cut.
TEST(PosixSpecialFiles, ANameReplacementReplacesTheNameNeverWhatALinkPointsTo) {
  FakeEnv fake;
  FileSystem& fs = fake.files();
  fake.write_file("outside", "keep");
  ASSERT_EQ(::symlink("outside", fake.path("link").c_str()), 0);
  ASSERT_EQ(::symlink("created", fake.path("dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(fake.path("fifo").c_str(), 0600), 0);
  fake.write_file("plain", "old");
  // "new" does not exist yet; the other four are each replaced by a regular file of that name.
  for (const char* name : {"link", "dangling", "fifo", "plain", "new"}) {
    SCOPED_TRACE(name);
    fs.replace_name(fake.path(name), "text", PathMode::Exact);
    // symlink_status looks at the name itself. Following the link would let "link" pass as the
    // regular file "outside".
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(fake.path(name))));
    EXPECT_EQ(fake.read_file(name), "text");
  }
  EXPECT_EQ(fake.read_file("outside"), "keep");
  // Writing through "dangling" would have made this file.
  EXPECT_FALSE(fake.has_file("created"));

  std::filesystem::create_directory(fake.path("dir"));
  // A directory is the one holder here that does not give way.
  try {
    fs.replace_name(fake.path("dir"), "x", PathMode::Exact);
    ADD_FAILURE() << "replaced";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), kPathFileAccessError);
  }
  EXPECT_TRUE(std::filesystem::is_directory(fake.path("dir")));
}

}  // namespace
}  // namespace kv::platform
