// The sales item and inventory resets of a close, on records held in memory.
#include "close/span_resets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/memory_files.h"
#include "storefiles/store_file.h"

namespace kv::close {
namespace {

constexpr int kInventory = 1;
constexpr int kSalesItems = 3;

class SpanResets : public ::testing::Test {
 protected:
  storefiles::StoreFile file(int number) {
    const auto layout = storefiles::FieldLayout::load(number);
    return storefiles::StoreFile(layout, std::make_unique<platform::MemoryRecordFile>(bytes, layout.record_length()));
  }
  std::unique_ptr<platform::RecordFile> records(std::size_t length) {
    return std::make_unique<platform::MemoryRecordFile>(bytes, length);
  }
  // One inventory record with field f = values[f - first].
  void inventory(int first, std::initializer_list<float> values) {
    auto f = file(kInventory);
    f.read(1);
    int n = first;
    for (float v : values) f.set_single(n++, v);
    f.write(1);
  }
  float inv(int field) {
    auto f = file(kInventory);
    f.read(1);
    return f.single(field);
  }

  std::string bytes;
};

TEST_F(SpanResets, DayOpensWithTheEntryOrCarriesTheOpeningForward) {
  // An entry of 12 for the day's end.
  inventory(35, {100, 12, 5, 3, 2, 1, 4, 6, 9});
  close_inventory(records(380), {.day = true});
  EXPECT_EQ(inv(35), 12);
  for (int f = 37; f <= 42; ++f) EXPECT_EQ(inv(f), 0) << f;
  EXPECT_EQ(inv(36), kNoEntry);
  EXPECT_EQ(inv(43), 9);

  // No entry: 100 + D4 - D6 - D5 + D8.
  inventory(35, {100, kNoEntry, 5, 3, 2, 1, 4, 6, 9});
  close_inventory(records(380), {.day = true});
  EXPECT_EQ(inv(35), 100.0f + 3 - 1 - 2 + 6);

  // An entry of exactly 0 is an entry.
  inventory(35, {100, 0, 5, 3, 2, 1, 4, 6, 9});
  close_inventory(records(380), {.day = true});
  EXPECT_EQ(inv(35), 0);
}

TEST_F(SpanResets, EndedWeekAndPeriodMoveToTheirPreviousBlocks) {
  inventory(44, {50, kNoEntry, 7, 10, 2, 3, 1, 4, 77});    // week 44-52
  inventory(53, {500, 480, 70, 100, 20, 30, 10, 40, 88});  // period 53-61
  close_inventory(records(380), {.day = true, .week = true, .period = true});
  // Week without an entry: opens with 50 + 10 - 3 - 2 + 4; the previous block
  // gets that less its b3 and b7 as its entry.
  const float opening = 50.0f + 10 - 3 - 2 + 4;
  EXPECT_EQ(inv(44), opening);
  EXPECT_EQ(inv(45), kNoEntry);
  for (int f = 46; f <= 51; ++f) EXPECT_EQ(inv(f), 0) << f;
  EXPECT_EQ(inv(52), 77);
  EXPECT_EQ(inv(62), 50);
  EXPECT_EQ(inv(63), opening - 7 - 1);
  EXPECT_EQ(inv(64), 7);
  EXPECT_EQ(inv(70), 77);
  // Period with an entry: opens with it; the previous block keeps it.
  EXPECT_EQ(inv(53), 480);
  EXPECT_EQ(inv(54), kNoEntry);
  EXPECT_EQ(inv(61), 88);
  EXPECT_EQ(inv(71), 500);
  EXPECT_EQ(inv(72), 480);
  EXPECT_EQ(inv(79), 88);
}

TEST_F(SpanResets, InventoryFiguresAreSinglePrecision) {
  inventory(35, {16777216.0f, kNoEntry, 0, 1, 0, 0, 0, 0, 0});
  close_inventory(records(380), {.day = true});
  EXPECT_EQ(inv(35), 16777216.0f);  // + 1 is lost in a single
}

TEST_F(SpanResets, SalesItemBlocksMoveOrEmptyByTheDueSpans) {
  auto f = file(kSalesItems);
  for (int r = 1; r <= 2; ++r) {
    f.clear();
    f.set_text(1, "ITEM " + std::to_string(r));
    for (int block = 0; block < 5; ++block) {
      const int first = 6 + 5 * block;
      for (int i = 0; i < 3; ++i) f.set_integer(first + i, static_cast<std::int16_t>(10 * block + i + r));
      f.set_single(first + 3, 1.5f * static_cast<float>(block + r));
      f.set_single(first + 4, 2.5f * static_cast<float>(block + r));
    }
    f.write(r);
  }
  const std::string before = bytes;
  close_sales_items(records(200), {});
  EXPECT_EQ(bytes, before);  // nothing due: written back as read

  close_sales_items(records(200), {.day = true, .week = true});
  for (int r = 1; r <= 2; ++r) {
    f.read(r);
    EXPECT_EQ(f.text(1).substr(0, 6), "ITEM " + std::to_string(r));
    for (int field = 6; field <= 15; ++field) EXPECT_EQ(f.number(field), 0) << field;
    EXPECT_EQ(f.integer(21), 10 + r);         // from 11
    EXPECT_EQ(f.single(25), 2.5f * (1 + r));  // from 15
    EXPECT_EQ(f.integer(16), 20 + r);         // the period is not due
    EXPECT_EQ(f.integer(26), 40 + r);         // nor its previous block
  }
  close_sales_items(records(200), {.period = true});
  f.read(2);
  EXPECT_EQ(f.integer(26), 22);
  EXPECT_EQ(f.single(30), 2.5f * 4);
  for (int field = 16; field <= 20; ++field) EXPECT_EQ(f.number(field), 0) << field;
}

}  // namespace
}  // namespace kv::close
