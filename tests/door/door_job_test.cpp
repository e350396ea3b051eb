// KV0DOOR as a whole: the way out, the checks of the way back in, the
// restore, DO.BAT after a visit, the refusals and the door's trap.
#include "door/door_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/save_file.h"
#include "frame/block_file.h"
#include "support/fake_env.h"

namespace kv::door {
namespace {

using Tone = testing::RecordingSpeaker::Tone;

// The 511 records are 59 block items, 32 rows of 11 store table fields and 100 polled flags. Each
// takes a length byte and 50 characters, which makes 26061 bytes.
constexpr std::size_t kSaveFileBytes = 511 * 51;

// Save file records that a test wants to see, everything else as the door
// writes an empty block: empty texts, and " 0" for the numbers.
std::string expected_save_file(const std::vector<std::pair<int, std::string>>& records) {
  // Record numbers count from 1 and the vector from 0, hence the - 1 below. The " 0" defaults go
  // in first so that a listed record can replace its default. A text of more than 50 characters
  // must not be passed: 50 - text.size() is unsigned and would wrap.
  std::vector<std::string> texts(511);
  for (int number_record : {3, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 23, 25, 46, 47, 48, 49, 52, 53, 55, 56, 57}) {
    texts[number_record - 1] = " 0";
  }
  for (const auto& [record, text] : records) texts[record - 1] = text;
  std::string bytes;
  for (const std::string& text : texts)
    bytes += static_cast<char>(text.size()) + text + std::string(50 - text.size(), ' ');
  return bytes;
}

// Save file writes fail as a full disk would (an empty file still fits).
class FullDisk : public testing::CountingFileSystem {
 public:
  using CountingFileSystem::CountingFileSystem;
  void replace_name(const std::string& path, std::string_view content, platform::PathMode mode) override {
    if (path == kSaveFileName && !content.empty()) throw RunError(kDiskFull);
    CountingFileSystem::replace_name(path, content, mode);
  }
};

// A visit takes two calls: go_out() leaves SAVECOM behind, the test writes a DO.BAT, and
// come_back() fills returned. The door gets a copy of suite, so suite can serve as the expected
// value afterwards.
class DoorTest : public ::testing::Test {
 protected:
  DoorTest() {
    // Tests below pass bare names such as DO.BAT to std::remove and mkfifo, so the working
    // directory has to be the fake's own.
    fake.chdir_into();
    suite.run_state = 2;
    // The length is given because a plain literal would end at the NUL and leave the text empty.
    suite.exit_key = std::string("\0;", 2);
    suite.data_dir = "/srv/kv/data/";
    suite.program_dir = "/opt/kv/bin/";
    suite.normal_fg = 7;
    suite.store_number = 3;
    suite.next_program = "KV0FIN4";
    suite.store_table[3][7] = "003";
    suite.polled_flags[3] = "XX";
    suite.door_53 = -7;
    suite.door_57 = 0.5;
  }

  // Runs the door on `block` as loaded from the block file.
  int run(Block& block) {
    save_block(fake.files(), fake.env.block_path, block);
    fresh_devices();
    return run_door_job(fake.env, block);
  }
  int go_out() {
    Block block = suite;
    return run(block);
  }
  // The door started again from the shell: no block file, an empty block.
  int come_back() {
    std::remove(fake.env.block_path.c_str());
    fresh_devices();
    returned = Block{};
    return run_door_job(fake.env, returned);
  }
  std::string screen_text() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) {
      if (const std::string row = fake.row(r); !row.empty()) text += row + "\n";
    }
    return text;
  }
  // A new program starts with a blank screen and a quiet speaker.
  void fresh_devices() {
    // The launcher is left alone: its calls add up over the runs of a test until the test clears
    // them.
    fake.screen.cls();
    fake.display.log.clear();
    fake.speaker = {};
    fake.diagnostics = {};
  }
  Block suite_as_restored() const {
    Block block = suite;
    // The door puts its own version in the block, on a refused start as well, so this field may
    // differ from suite while the rest must match.
    block.version_tag = kDoorVersion;
    return block;
  }

  testing::FakeEnv fake;
  Block suite;
  Block returned;
};

TEST_F(DoorTest, WayOutSavesTheBlockAndEndsTheSuite) {
  fake.write_file("DO.BAT", "ls\r\n");
  EXPECT_EQ(go_out(), 0);
  // Store table row 3, field 7 is record 60 + 2 * 11 + 6 = 88, and polled flag 3 is record 411 + 3
  // = 414. Record 2 holds the door's version, which the fixture did not set.
  EXPECT_EQ(fake.read_file("SAVECOM"), expected_save_file({{2, "4.0:000"},
                                                           {3, " 2"},
                                                           {4, std::string("\0;", 2)},
                                                           {9, "/srv/kv/data/"},
                                                           {11, "/opt/kv/bin/"},
                                                           {13, " 7"},
                                                           {47, " 3"},
                                                           {50, "KV0FIN4"},
                                                           {52, "-7"},
                                                           {55, " .5"},
                                                           {60 + 2 * 11 + 6, "003"},
                                                           {411 + 3, "XX"}}));
  EXPECT_FALSE(fake.has_file("KVBLOCK"));
  EXPECT_EQ(screen_text(), "DOS door activated...\n");
  EXPECT_TRUE(fake.launcher.calls.empty());
  EXPECT_TRUE(fake.speaker.tones.empty());
  EXPECT_EQ(fake.read_file("DO.BAT"), "ls\r\n");
}

TEST_F(DoorTest, WayOutReplacesAnEarlierSaveFileWhole) {
  // 600 records are longer than the 511 written, so an overwrite without truncation would leave a
  // tail of x and fail the size check.
  fake.write_file("savecom", std::string(600 * 51, 'x'));
  EXPECT_EQ(go_out(), 0);
  // Deleted and made anew: the new file has the upper-case name.
  EXPECT_FALSE(fake.has_file("savecom"));
  EXPECT_EQ(fake.read_file("SAVECOM").size(), kSaveFileBytes);
  EXPECT_EQ(fake.read_file("SAVECOM").substr(0, 51), std::string(1, '\0') + std::string(50, ' '));
}

TEST_F(DoorTest, TextsPast50CharactersAreCutWithMessageAndTone) {
  // door_6 is record 6 and has 53 characters; the store field is record 411 with 51, just one too
  // many. Record 511 holds exactly 50 and must cause neither message nor tone, which is why two of
  // each are expected for three long texts.
  suite.door_6 = std::string(50, 'a') + "cut";
  suite.store_table[32][11] = std::string(51, 'b');
  suite.polled_flags[100] = std::string(50, 'c');  // exactly 50: kept
  EXPECT_EQ(go_out(), 0);
  const std::string saved = fake.read_file("SAVECOM");
  // Record n starts at byte (n - 1) * 51. The length byte \x32 is 50, the length after the cut and
  // not the 53 of the original.
  EXPECT_EQ(saved.substr(5 * 51, 51), "\x32" + std::string(50, 'a'));
  EXPECT_EQ(saved.substr(410 * 51, 51), "\x32" + std::string(50, 'b'));
  EXPECT_EQ(saved.substr(510 * 51, 51), "\x32" + std::string(50, 'c'));
  EXPECT_EQ(fake.speaker.tones, (std::vector<Tone>{{300, 2}, {300, 2}}));
  const std::string message = "Variable exceeded stack limitations. ENTRY TRUNCATED";
  EXPECT_EQ(screen_text(), "DOS door activated...\n");  // the messages come before the clear
  int messages = 0;
  for (const std::string& entry : fake.display.log) messages += entry.find(message) != std::string::npos;
  EXPECT_EQ(messages, 2);
}

// The way back starts the next program from the saved program directory, so a cut one would name
// another place. The door goes to KV0000 instead, with the block file still there and the earlier
// visit's files left alone.
TEST_F(DoorTest, DirectoriesTheSaveFileWouldCutAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string Block::*item;
    const char* shown;
  };
  for (const Case& c : {Case{&Block::data_dir, "the data directory is 51 characters long,"},
                        Case{&Block::program_dir, "the program directory is 51 characters long,"}}) {
    SCOPED_TRACE(c.shown);
    fake.write_file("DO.BAT", "ls\r\n");
    fake.write_file("SAVECOM", "earlier visit");
    fake.launcher.calls.clear();
    Block block = suite;
    block.*c.item = "/" + std::string(49, 'd') + "/";
    const Block sent = block;
    EXPECT_EQ(run(block), 0);
    EXPECT_EQ(fake.read_file("SAVECOM"), "earlier visit");
    EXPECT_EQ(fake.read_file("DO.BAT"), "ls\r\n");
    Block expected = sent;
    expected.version_tag = kDoorVersion;
    EXPECT_EQ(load_block(fake.files(), fake.env.block_path), expected);
    ASSERT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.launcher.calls[0].program_dir, block.program_dir);
    EXPECT_EQ(fake.launcher.calls[0].name, "KV0000");
    bool shown = false;
    for (const std::string& entry : fake.display.log) shown |= entry.find(c.shown) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fake.speaker.tones.empty());  // nothing was cut
    ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
    // The 40 characters must fit in both messages, which have 41 and 44: the first loses just its
    // comma, the second stops after the "l" of "long".
    EXPECT_NE(fake.diagnostics.failures[0].find(std::string(c.shown, 40)), std::string::npos);
  }
}

TEST_F(DoorTest, WayBackRestoresTheBlockAndClosesTheVisit) {
  ASSERT_EQ(go_out(), 0);
  fake.write_file("DO.BAT", "ls -l\n");
  // The lower-case name and the mixed line ends matter: the door has to find the file under this
  // name and copy its lines after REM, each ended with CR LF, even the last one, which had no end.
  fake.write_file("afterdo.bat", "cd /srv\r\necho done\nlast line");
  EXPECT_EQ(come_back(), 0);
  EXPECT_EQ(returned, suite_as_restored());
  ASSERT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.launcher.calls[0].program_dir, "/opt/kv/bin/");
  EXPECT_EQ(fake.launcher.calls[0].name, "KV0FIN4");
  EXPECT_EQ(parse_block(fake.read_file("KVBLOCK")), suite_as_restored());
  EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\ncd /srv\r\necho done\r\nlast line\r\n");
  EXPECT_EQ(fake.read_file("afterdo.bat"), "cd /srv\r\necho done\nlast line");
  EXPECT_EQ(fake.read_file("SAVECOM").size(), kSaveFileBytes);  // left in place
  EXPECT_EQ(screen_text(), "Returning from DOS door...\nReturning to KV0FIN4...\n");
  EXPECT_EQ(fake.speaker.tones, (std::vector<Tone>{{700, 1}, {700, 1}}));
  EXPECT_EQ(fake.printer.width, 132);
}

TEST_F(DoorTest, MissingAfterBatchLeavesRemAloneAndAnEmptyAfterBatch) {
  ASSERT_EQ(go_out(), 0);
  fake.write_file("DO.BAT", "ls\r\n");
  EXPECT_EQ(come_back(), 0);
  EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\n");
  EXPECT_TRUE(fake.has_file("AFTERDO.BAT"));
  EXPECT_EQ(fake.read_file("AFTERDO.BAT"), "");
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
}

TEST_F(DoorTest, FirstLinesThatPass) {
  // The refusal looks for exactly rem or REM at the start of the first line. Mixed case, a leading
  // space and an empty first line followed by more bytes all pass.
  for (const char* first : {"Rem ls", "rEM", "ReM", " REM", "ls", "\n"}) {
    SCOPED_TRACE(first);
    ASSERT_EQ(go_out(), 0);
    fake.write_file("DO.BAT", std::string(first) + "\r\nmore\r\n");
    fake.launcher.calls.clear();
    EXPECT_EQ(come_back(), 0);
    EXPECT_EQ(fake.launcher.calls.size(), 1u);
    EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\n");
  }
}

TEST_F(DoorTest, EachRefusalIsASecurityViolation) {
  // Each case spoils one thing and keeps what is checked before it acceptable, so the reason in
  // c.why points to that one thing.
  const std::string whole_save_file = expected_save_file({{3, " 2"}, {50, "KV0000"}});
  struct Case {
    const char* what;
    std::optional<std::string> batch, save_file;
    std::string batch_after, save_file_after;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"DO.BAT missing", std::nullopt, whole_save_file, "", whole_save_file, "under 3 bytes"},
      {"DO.BAT of 2 bytes", "ab", whole_save_file, "ab", whole_save_file, "under 3 bytes"},
      {"first line rem", "rem ls\r\n", whole_save_file, "rem ls\r\n", whole_save_file, "rem or REM"},
      {"first line REM", "REM\r\nls\r\n", whole_save_file, "REM\r\nls\r\n", whole_save_file, "rem or REM"},
      {"first line REMARK", "REMARK\n", whole_save_file, "REMARK\n", whole_save_file, "rem or REM"},
      {"save file missing", "ls\r\n", std::nullopt, "ls\r\n", "", "missing or empty"},
      {"save file empty", "ls\r\n", "", "ls\r\n", "", "missing or empty"},
      {"save file of one record", "ls\r\n", whole_save_file.substr(0, 51), "ls\r\n", whole_save_file.substr(0, 51),
       "not the 26061"},
      {"save file a byte short", "ls\r\n", whole_save_file.substr(1), "ls\r\n", whole_save_file.substr(1),
       "not the 26061"},
      {"record longer than 50", "ls\r\n", "\x33" + whole_save_file.substr(1), "ls\r\n",
       "\x33" + whole_save_file.substr(1), "record 1 claims more than 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"DO.BAT", "SAVECOM"}) std::remove(name);
    if (c.batch) fake.write_file("DO.BAT", *c.batch);
    if (c.save_file) fake.write_file("SAVECOM", *c.save_file);
    fake.launcher.calls.clear();
    EXPECT_EQ(come_back(), 0);
    EXPECT_EQ(screen_text(), "Security Violation...\n");
    EXPECT_EQ(fake.speaker.beeps, 2);
    EXPECT_TRUE(fake.launcher.calls.empty());
    EXPECT_FALSE(fake.has_file("KVBLOCK"));
    // Nothing but the version may be set: even when the fault lies inside a record, no part of the
    // save file may reach the block.
    Block untouched;
    untouched.version_tag = kDoorVersion;
    EXPECT_EQ(returned, untouched);
    EXPECT_EQ(fake.read_file("DO.BAT"), c.batch_after);
    // In the first case there was no DO.BAT, and the door has made an empty one.
    EXPECT_TRUE(fake.has_file("DO.BAT"));
    EXPECT_EQ(fake.read_file("SAVECOM"), c.save_file_after);
    ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
    EXPECT_NE(fake.diagnostics.failures[0].find(c.why), std::string::npos) << fake.diagnostics.failures[0];
  }
}

// Links and FIFOs planted in place of the door's files: the door replaces
// the names it writes and never writes, creates or cuts what a link points
// to, and a FIFO never holds it up.
TEST_F(DoorTest, PlantedLinksAndFifosAreReplacedNeverFollowed) {
  // symlink() fails on an existing name, hence the remove. The ASSERT leaves only this lambda; the
  // test itself goes on after a failure.
  const auto plant_link = [this](const char* name, const char* target) {
    std::remove(name);
    ASSERT_EQ(::symlink(target, fake.path(name).c_str()), 0);
  };
  const auto is_link = [this](const char* name) { return std::filesystem::is_symlink(fake.path(name)); };

  fake.write_file("victim", "precious");
  plant_link("SAVECOM", "victim");
  ASSERT_EQ(go_out(), 0);
  EXPECT_EQ(fake.read_file("victim"), "precious");
  EXPECT_FALSE(is_link("SAVECOM"));
  EXPECT_EQ(fake.read_file("SAVECOM").size(), kSaveFileBytes);

  // A pending visit behind a link comes back; the link is what is replaced.
  fake.write_file("visit.bat", "ls\r\n");
  // Reading through the link is allowed, writing is not: DO.BAT becomes a plain file with REM
  // while visit.bat keeps its text. The after batch points to a name that does not exist, which
  // must stay so.
  plant_link("DO.BAT", "visit.bat");
  plant_link("afterdo.bat", "after.created");
  EXPECT_EQ(come_back(), 0);
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.read_file("visit.bat"), "ls\r\n");
  EXPECT_FALSE(is_link("DO.BAT"));
  EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\n");
  EXPECT_FALSE(fake.has_file("after.created"));

  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* why;
  };
  // The order counts. The first two cases rely on the whole SAVECOM left by go_out(), so that
  // DO.BAT is the one reason to refuse, and the third takes away the FIFO of the second.
  const std::vector<Case> refusals = {
      {"DO.BAT a dangling link", [&] { plant_link("DO.BAT", "batch.created"); }, "under 3 bytes"},
      {"DO.BAT a FIFO",
       [&] {
         std::remove("DO.BAT");
         // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a
         // door that did so would hang the test.
         ASSERT_EQ(::mkfifo("DO.BAT", 0600), 0);
       },
       "under 3 bytes"},
      {"savecom a dangling link",
       [&] {
         // The FIFO must go before write_file(): an ordinary open for writing would wait for a
         // reader.
         std::remove("DO.BAT");
         fake.write_file("DO.BAT", "ls\r\n");
         plant_link("SAVECOM", "save.created");
       },
       "missing or empty"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    c.plant();
    fake.launcher.calls.clear();
    EXPECT_EQ(come_back(), 0);
    EXPECT_EQ(screen_text(), "Security Violation...\n");
    EXPECT_TRUE(fake.launcher.calls.empty());
    ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
    EXPECT_NE(fake.diagnostics.failures[0].find(c.why), std::string::npos) << fake.diagnostics.failures[0];
  }
  for (const char* created : {"batch.created", "save.created"}) EXPECT_FALSE(fake.has_file(created)) << created;
}

// SAVECOM is still whole after the first return; the REM now in DO.BAT is what stops the second.
// The launcher is not reset in between, so a count that stays at 1 shows that nothing more was
// started.
TEST_F(DoorTest, SecondStartFromTheShellIsRefused) {
  ASSERT_EQ(go_out(), 0);
  fake.write_file("DO.BAT", "ls\r\n");
  EXPECT_EQ(come_back(), 0);
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(come_back(), 0);
  EXPECT_EQ(screen_text(), "Security Violation...\n");
  EXPECT_EQ(fake.launcher.calls.size(), 1u);
  EXPECT_EQ(fake.read_file("DO.BAT"), "REM\r\n");
}

TEST_F(DoorTest, TrapShowsErrorLineAndStepMarker) {
  struct Case {
    const char* what;
    std::function<int()> act;
    const char* shown;
    // The marker "savecom:" keeps its colon so that savecom5, the marker of another step, does not
    // match it.
    const char* marker;
  };
  const std::vector<Case> cases = {
      {"next program cannot be started",
       [this] {
         go_out();
         fake.write_file("DO.BAT", "ls\r\n");
         fake.launcher.fail_next(1, kFileNotFound);
         return come_back();
       },
       "security violation\n 53\n 1700\ndo.bat3\n", "do.bat3"},
      {"integer in the save file out of range",
       [this] {
         go_out();
         fake.write_file("DO.BAT", "ls\r\n");
         std::string saved = fake.read_file("SAVECOM");
         // Record 52 starts at byte 51 * 51 = 2601. The six characters of " 40000" and 44 spaces
         // fill its 50, so the size and length checks pass; the value is past 32767 and fails only
         // when it is converted for door_53, with error 6.
         saved.replace(51 * 51, 51, "\x06 40000" + std::string(44, ' '));
         fake.write_file("SAVECOM", saved);
         return come_back();
       },
       "security violation\n 6\n 1400\nsavecom\n", "savecom:"},
      {"disk full on the way out",
       [this] {
         FullDisk full(*fake.env.fs);
         fake.env.fs = &full;
         const int status = go_out();
         // full is local to this lambda, so env.fs must point elsewhere before the lambda ends.
         fake.env.fs = &fake.files();
         EXPECT_TRUE(fake.has_file("KVBLOCK"));  // the block is not lost
         return status;
       },
       "security violation\n 61\n 300\nsavecom5\n", "savecom5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.act(), 0);
    EXPECT_EQ(screen_text().substr(screen_text().find("security violation")), c.shown);
    EXPECT_EQ(fake.speaker.tones.back(), (Tone{100, 4}));
    ASSERT_EQ(fake.diagnostics.failures.size(), 1u);
    EXPECT_NE(fake.diagnostics.failures[0].find(std::string("step ") + c.marker), std::string::npos)
        << fake.diagnostics.failures[0];
  }
}

}  // namespace
}  // namespace kv::door
