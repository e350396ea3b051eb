// The save file's records: every item of the block in its place, texts of up
// to 50 characters unchanged, numbers through their printed form.
#include "door/save_file.h"

#include <gtest/gtest.h>

#include "base/number_style.h"
#include "base/numeric.h"
#include "frame/block_items.h"
#include "support/error_number.h"

namespace kv::door {
namespace {

// A text of `length` characters that differs from item to item and carries
// bytes a text file would not (NUL, CR, 0xFF).
Text item_text(int item, std::size_t length) {
  // The filler after the item number and colon repeats NUL, CR, 0xFF, space and A. The resize()
  // shortens the text only when the prefix alone is longer than asked: item 1 with length 1 gives
  // "1", and length 0 gives an empty text.
  Text text = std::to_string(item) + ":";
  for (std::size_t i = 0; text.size() < length; ++i) text += static_cast<char>("\x00\r\xff A"[i % 5]);
  text.resize(length);
  return text;
}

// Every saved item set: texts of every length 0-50 in turn, numbers and
// integers that print exactly.
Block full_block() {
  Block block;
  // The count runs on through the block items, the store table and the flags, so the longer texts
  // each begin with a number of their own and a swapped record shows.
  int item = 0;
  for (const BlockItem& entry : block_items()) {
    ++item;
    std::visit(
        [&](auto member) {
          auto& value = block.*member;
          using Value = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<Value, Text>) {
            value = item_text(item, static_cast<std::size_t>(item % 51));
          } else if constexpr (std::is_same_v<Value, Integer>) {
            // These are the two ends of the integer range; one step past either would overflow.
            value = static_cast<Integer>(item % 2 ? -32768 : 32767);
          } else {
            // Multiples of a quarter or a half are exact in binary and short in print, so printing
            // and reading lose nothing: a Number at item 7 would hold 1.75, one at item 9 would
            // hold -13.5.
            value = static_cast<Number>(item % 3 == 0 ? -item * 1.5 : item * 0.25);
          }
        },
        entry.member);
  }
  for (int r = 1; r < kStoreRows; ++r) {
    for (int f = 1; f < kStoreFields; ++f) block.store_table[r][f] = item_text(++item, 50);
  }
  // e % 51 goes through each length from 0 to 50; flag 51 is an empty one.
  for (int e = 1; e < kPolledFlags; ++e) block.polled_flags[e] = item_text(++item, static_cast<std::size_t>(e % 51));
  return block;
}

TEST(SaveFile, RecordsFollowTheBlockOrder) {
  Block block;
  block.handoff_code = "first";
  block.run_state = 2;
  block.next_program = "KV0000";
  block.poll_result = "Y";
  block.door_53 = -7;
  block.conversion_date = "DAY0104";
  block.door_57 = 0.5;
  block.poll_date = "0104";
  block.store_table[1][1] = "row 1 field 1";
  block.store_table[1][11] = "row 1 field 11";
  block.store_table[2][1] = "row 2 field 1";
  block.store_table[32][11] = "row 32 field 11";
  block.polled_flags[1] = "SYNC";
  block.polled_flags[100] = "XX";
  const std::vector<Text> texts = saved_texts(block);
  ASSERT_EQ(texts.size(), 511u);
  struct Record {
    int number;
    const char* key;
    Text text;
  };
  // Store table fields follow row by row, 11 to a row, as field 0 is not saved: row 2 field 1 is
  // 60 + 11 = 71, and row 32 field 11 is 60 + 31 * 11 + 10 = 411. The flags start right after, at
  // 412.
  const std::vector<Record> expected = {{1, "handoff_code", "first"},
                                        {3, "run_state", " 2"},
                                        {7, "recalc_request", " 0"},
                                        {50, "next_program", "KV0000"},
                                        {51, "poll_result", "Y"},
                                        {52, "door_53", "-7"},
                                        {54, "conversion_date", "DAY0104"},
                                        {55, "door_57", " .5"},
                                        {59, "poll_date", "0104"},
                                        {60, "store_table[1][1]", "row 1 field 1"},
                                        {70, "store_table[1][11]", "row 1 field 11"},
                                        {71, "store_table[2][1]", "row 2 field 1"},
                                        {411, "store_table[32][11]", "row 32 field 11"},
                                        {412, "polled_flags[1]", "SYNC"},
                                        {511, "polled_flags[100]", "XX"}};
  for (const Record& r : expected) {
    EXPECT_EQ(texts[r.number - 1], r.text) << "record " << r.number;
    EXPECT_EQ(saved_item_key(r.number), r.key);
  }
}

TEST(SaveFile, EveryItemOfUpTo50CharactersComesBackExactly) {
  const Block block = full_block();
  Block base;
  // These mark places that have no record, so that a restore which cleared or overwrote them would
  // show.
  base.store_table[0][5] = "row 0";
  base.store_table[4][0] = "field 0";
  base.polled_flags[0] = "entry 0";
  Block expected = block;
  // Not saved: they keep what the program started with.
  expected.store_table[0] = base.store_table[0];
  for (int r = 1; r < kStoreRows; ++r) expected.store_table[r][0] = base.store_table[r][0];
  expected.polled_flags[0] = base.polled_flags[0];

  std::vector<Text> texts;
  for (const Text& text : saved_texts(block)) {
    const std::string record = encode_record(text);
    ASSERT_EQ(record.size(), 51u);
    // The dereference needs a value: decode_record() gives none for a length over 50, which the
    // texts of full_block() never reach.
    texts.push_back(*decode_record(record));
  }
  EXPECT_EQ(restored_block(base, texts), expected);
}

TEST(SaveFile, NumbersComeBackThroughTheirPrintedForm) {
  struct Case {
    float value;
    const char* printed;
  };
  for (const Case& c : std::vector<Case>{{2, " 2"},
                                         {-0.5f, "-.5"},
                                         {1.0f / 3, " .3333333"},
                                         {1234567.8f, " 1234568"},
                                         {1e20f, " 1E+20"},
                                         {-2.5e-12f, "-2.5E-12"}}) {
    Block block;
    block.queue_mode = c.value;
    std::vector<Text> texts = saved_texts(block);
    // Index 45 is record 46, which holds queue_mode.
    EXPECT_EQ(texts[45], c.printed);
    // The expected value is the printed text read back, not c.value: 1234567.8 prints as 1234568
    // and returns as that number, so its fraction is lost.
    EXPECT_EQ(restored_block(Block{}, texts).queue_mode, static_cast<float>(val(c.printed))) << c.printed;
  }
}

TEST(SaveFile, IntegersAreReadToTheNearestWholeNumber) {
  std::vector<Text> texts = saved_texts(Block{});
  texts[51] = "-3.5";  // door_53
  texts[52] = " 2.6";  // door_54
  const Block block = restored_block(Block{}, texts);
  // Cutting off the fraction would give -3 and 2 instead of -4 and 3. The 32768 tried next is one
  // past the largest integer and must raise an overflow rather than wrap.
  EXPECT_EQ(block.door_53, -4);
  EXPECT_EQ(block.door_54, 3);
  texts[51] = " 32768";
  EXPECT_EQ(testing::error_number_of([&] { restored_block(Block{}, texts); }), kOverflow);
}

TEST(SaveFile, RecordIsLengthByteThenTextPaddedWithSpaces) {
  // The literal is split because A and B are hex digits and would otherwise be read as part of the
  // \x02 escape.
  EXPECT_EQ(encode_record("AB"),
            "\x02"
            "AB" +
                std::string(48, ' '));
  EXPECT_EQ(encode_record(""), std::string(1, '\0') + std::string(50, ' '));
  // The length byte decides where the text ends, so D and E are dropped along with the spaces.
  EXPECT_EQ(*decode_record("\x03"
                           "ABCDE" +
                           std::string(45, ' ')),
            "ABC");
  EXPECT_EQ(*decode_record("\x32" + std::string(50, 'x')), std::string(50, 'x'));
  // A length past the 50 characters is no record the door wrote.
  EXPECT_FALSE(decode_record("\x33" + std::string(50, 'x')).has_value());
}

}  // namespace
}  // namespace kv::door
