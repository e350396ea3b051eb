/*
 * Checks the text form of a Block, in which a line holds one key=value item. Blocks are formatted
 * and parsed back to an equal Block, exact lines pin how values are written, and hand-made texts
 * show what the reader takes and which line it blames. Other tests go through load_block and
 * save_block to real paths, where a missing file, a device, a pipe, an oversized file and a
 * symbolic link each have their own outcome.
 */
#include "frame/block_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/run_error.h"
#include "frame/block_items.h"
#include "support/fake_env.h"

namespace kv {
namespace {

// A block with every item set to something other than its default, texts
// holding every byte value.
Block full_block() {
  Block b;
  std::string all_bytes;
  for (int c = 0; c < 256; ++c) all_bytes += static_cast<char>(c);
  int n = 0;
  for (const auto& item : block_items()) {
    ++n;
    // The member's own type picks the branch, so an item added to block_items() is filled here
    // without a change, as long as it is a Text, a Number or something an Integer can be assigned
    // to.
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(b.*member)>;
          // The start moves with n: item 7 begins at byte 0, item 8 at byte 1. Line ends,
          // backslashes and the two closing spaces must all survive. Thirds such as 1/3 - 5 have
          // no exact decimal form, so the writer must give enough digits to read back the same
          // value.
          if constexpr (std::is_same_v<T, Text>)
            b.*member = all_bytes.substr(n % 7) + " trailing  ";
          else if constexpr (std::is_same_v<T, Number>)
            b.*member = static_cast<Number>(n) / 3.0f - 5;
          else
            b.*member = static_cast<Integer>(n % 2 ? -32768 : 32767);
        },
        item.member);
  }
  // Cell [5][7] gets 507, so a swapped row and field would show. The backslash and byte 1 after it
  // both need escaping.
  for (int r = 0; r < kStoreRows; ++r)
    for (int f = 0; f < kStoreFields; ++f) b.store_table[r][f] = std::to_string(r * 100 + f) + "\\\x01";
  for (int i = 0; i < kPolledFlags; ++i) b.polled_flags[i] = std::string(60, i % 2 ? 'X' : '0');
  return b;
}

TEST(BlockFile, EveryItemRoundTrips) {
  const Block b = full_block();
  EXPECT_EQ(parse_block(format_block(b)), b);
}

TEST(BlockFile, DefaultBlockWritesTheScalarsOnly) {
  const std::string text = format_block(Block{});
  // One line end for each scalar item: a new scalar in the Block changes this count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 59);
  EXPECT_EQ(text.substr(0, 30), "handoff_code=\nversion_tag=\nrun");
  EXPECT_NE(text.find("\nrun_state=0\n"), std::string::npos);
  // The text ends right after the last scalar, so empty table cells and flags leave no lines.
  EXPECT_EQ(text.substr(text.size() - 11), "poll_date=\n");
}

TEST(BlockFile, WrittenForms) {
  Block b;
  b.run_state = 2;
  b.queue_mode = 0.5f;
  b.recalc_request = 1e20f;
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  b.exit_key = std::string("\0;", 2);
  b.data_dir = "C:\\KV\\";
  b.door_53 = -7;
  b.store_table[5][7] = "005";
  b.polled_flags[1] = "SYNC";
  const std::string text = format_block(b);
  // The line end before each key and after each value makes the whole line match, not just a part
  // of it.
  for (const char* line :
       {"\nrun_state=2\n", "\nqueue_mode=0.5\n", "\nrecalc_request=1e+20\n", "\nexit_key=\\x00;\n",
        "\ndata_dir=C:\\\\KV\\\\\n", "\ndoor_53=-7\n", "\nstore_table[5][7]=005\n", "\npolled_flags[1]=SYNC\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_LT(text.find("store_table[5][7]"), text.find("polled_flags[1]"));
}

TEST(BlockFile, ReaderAcceptsNumberFormsCommentsAndCrLf) {
  const Block b = parse_block(
      "# made by hand\r\n\r\nrun_state=2.\r\nqueue_mode=.5\nstore_number=007\nnormal_fg=+1E1\n"
      "title_fg=-2.5e-1\ndoor_54=+12\nhelp_key=\x81raw\n");
  EXPECT_EQ(b.run_state, 2);
  // Leading zeros do not make a number octal, a plus sign and a capital E are taken, and a byte
  // above 127 may stand unescaped.
  EXPECT_EQ(b.queue_mode, 0.5f);
  EXPECT_EQ(b.store_number, 7);
  EXPECT_EQ(b.normal_fg, 10);
  EXPECT_EQ(b.title_fg, -0.25f);
  EXPECT_EQ(b.door_54, 12);
  EXPECT_EQ(b.help_key, "\x81raw");
}

struct BadBlock {
  const char* text;
  int line;
};

class BlockFileErrors : public ::testing::TestWithParam<BadBlock> {};

TEST_P(BlockFileErrors, NameTheLine) {
  try {
    parse_block(GetParam().text);
    FAIL() << "accepted";
  } catch (const BlockFileError& e) {
    EXPECT_EQ(e.line(), GetParam().line) << e.what();
  }
}

// A repeated key is refused even with the same value, and [01][2] repeats [1][2] because the index
// counts, not its spelling. 32768 and -32769 lie one step outside the Integer range, whose ends
// full_block() uses.
INSTANTIATE_TEST_SUITE_P(Malformed, BlockFileErrors,
                         ::testing::Values(BadBlock{"no_such_key=1\n", 1}, BadBlock{"run_state=2\nrun_state=2\n", 2},
                                           BadBlock{"# c\nnext_program=a\\b\n", 2}, BadBlock{"next_program=\\x4\n", 1},
                                           BadBlock{"door_53=32768\n", 1}, BadBlock{"door_53=-32769\n", 1},
                                           BadBlock{"door_53=1.5\n", 1}, BadBlock{"run_state=two\n", 1},
                                           BadBlock{"run_state=1e99\n", 1}, BadBlock{"run_state=\n", 1},
                                           BadBlock{"run_state=1e\n", 1}, BadBlock{"run_state=inf\n", 1},
                                           BadBlock{"store_table[33][1]=x\n", 1}, BadBlock{"store_table[1][12]=x\n", 1},
                                           BadBlock{"polled_flags[101]=x\n", 1}, BadBlock{"store_table[1]=x\n", 1},
                                           BadBlock{"\n\njust text\n", 3},
                                           BadBlock{"store_table[1][2]=a\nstore_table[1][2]=b\n", 2},
                                           BadBlock{"store_table[1][2]=a\nstore_table[01][2]=b\n", 2},
                                           BadBlock{"polled_flags[3]=a\npolled_flags[3]=b\n", 2}));

TEST(BlockFile, MissingFileIsAnEmptyBlockAndSaveReplacesIt) {
  testing::FakeEnv fake;
  EXPECT_EQ(load_block(fake.files(), fake.path("KVBLOCK")), Block{});
  Block b;
  b.next_program = "kv0dque";
  save_block(fake.files(), fake.path("blk"), b);
  EXPECT_TRUE(fake.has_file("blk"));  // taken exactly: not upper-cased
  EXPECT_EQ(load_block(fake.files(), fake.path("blk")), b);
}

TEST(BlockFile, LinesEndingInALoneCrReadLikeAnyOther) {
  // The doubled CR is an empty line, and the last item counts without any line end. CR LF is one
  // line end, so no CR stays in the value.
  const Block b = parse_block("# saved by an old editor\rrun_state=2\rnext_program=kv0dque\r\rstore_ext=005");
  EXPECT_EQ(b.run_state, 2);
  EXPECT_EQ(b.next_program, "kv0dque");
  EXPECT_EQ(b.store_ext, "005");
  EXPECT_EQ(parse_block("run_state=2\r\nstore_ext=005\r\n").store_ext, "005");
}

TEST(BlockFile, ABlockThatIsNoPlainFileOrTooLargeIsRefusedNotRead) {
  testing::FakeEnv fake;
  // This device has no end, so reading until the end of the file would never return.
  EXPECT_THROW(load_block(fake.files(), "/dev/zero"), RunError);
  ASSERT_EQ(::mkfifo(fake.path("fifo").c_str(), 0600), 0);
  EXPECT_THROW(load_block(fake.files(), fake.path("fifo")), RunError);  // at once: no writer is waited for
  fake.write_file("huge", "");
  // Stretches the empty file to 20 GiB without writing that data, so the size alone must lead to
  // the refusal.
  ASSERT_EQ(::truncate(fake.path("huge").c_str(), off_t{20} << 30), 0);
  EXPECT_THROW(load_block(fake.files(), fake.path("huge")), BlockFileError);
}

TEST(BlockFile, SavedThroughALinkTheLinkStays) {
  testing::FakeEnv fake;
  Block b;
  b.next_program = "kv0dque";
  save_block(fake.files(), fake.path("real"), Block{});
  // The target is relative to the link's own directory. Saving by renaming a new file over the
  // given path would replace the link and leave "real" with the default block.
  ASSERT_EQ(::symlink("real", fake.path("KVBLOCK").c_str()), 0);
  save_block(fake.files(), fake.path("KVBLOCK"), b);
  EXPECT_TRUE(std::filesystem::is_symlink(fake.path("KVBLOCK")));
  EXPECT_EQ(load_block(fake.files(), fake.path("real")), b);
}

}  // namespace
}  // namespace kv
