/*
 * Rolls the sales item and inventory records over at the end of a day, week or period. Each close
 * walks its file from record 1 to the last, changes the blocks of the spans that are due and
 * writes the record back. Day, week and period have blocks of their own, and none is computed from
 * another span's block.
 */
#include "close/span_resets.h"

#include "storefiles/layout.h"
#include "storefiles/store_file.h"

namespace kv::close {
namespace {

namespace item = storefiles::sales_item_fields;
namespace inv = storefiles::inventory_fields;

// Integers come first in a block, then the reals, and each field is set by its type: a block at 6
// has integers in 6-8 and reals in 9-10.
void zero_item_block(storefiles::StoreFile& f, int first) {
  for (int i = 0; i < item::kBlockFields; ++i) {
    if (i < item::kBlockIntegers) {
      f.set_integer(first + i, 0);
    } else {
      f.set_single(first + i, 0);
    }
  }
}

// What the target block held before is lost; the source is zeroed only after it is copied.
void move_item_block(storefiles::StoreFile& f, int from, int to) {
  for (int i = 0; i < item::kBlockFields; ++i) {
    if (i < item::kBlockIntegers) {
      f.set_integer(to + i, f.integer(from + i));
    } else {
      f.set_single(to + i, f.single(from + i));
    }
  }
  zero_item_block(f, from);
}

// Field b_k of the inventory block starting at `first`.
struct InventoryBlock {
  storefiles::StoreFile& f;
  int first;
  float get(int k) const { return f.single(first + k - 1); }
  void set(int k, float v) const { f.set_single(first + k - 1, v); }
  // The figure the next span opens with.
  float next_opening() const {
    // An entered 0 counts as an entry. Without one, b1 = 10, b4 = 5, b6 = 2, b5 = 1 and b8 = 3
    // give 10 + 5 - 2 - 1 + 3 = 15. Each step is rounded to single precision, so the order of the
    // terms can matter.
    if (get(2) >= 0) return get(2);
    float opening = get(1);
    opening += get(4);
    opening -= get(6);
    opening -= get(5);
    opening += get(8);
    return opening;
  }
};

void close_inventory_day(storefiles::StoreFile& f) {
  const InventoryBlock day{f, inv::kDayBlock};
  // Must come before the clearing below, which wipes the fields it reads. b9 is left as it is.
  day.set(1, day.next_opening());
  for (int k = 3; k <= 8; ++k) day.set(k, 0);
  day.set(2, kNoEntry);
}

void close_inventory_span(storefiles::StoreFile& f, int current_first, int previous_first) {
  const InventoryBlock current{f, current_first};
  const InventoryBlock previous{f, previous_first};
  for (int k = 1; k <= inv::kBlockFields; ++k) {
    previous.set(k, current.get(k));
    current.set(k, 0);
  }
  if (previous.get(2) >= 0) {
    current.set(1, previous.get(2));
  } else {
    // Read from the previous block, as the current one is already zeroed, and before b2 is filled
    // in below, since a b2 of 0 or more would be taken as an entry. With an opening of 15, b3 = 4
    // and b7 = 1, the ended span gets 15 - 4 - 1 = 10 as its b2.
    current.set(1, previous.next_opening());
    float entry = current.get(1);
    entry -= previous.get(3);
    entry -= previous.get(7);
    previous.set(2, entry);
  }
  current.set(2, kNoEntry);
  // b9 is the one field carried into the new span unchanged.
  current.set(9, previous.get(9));
}

}  // namespace

void close_sales_items(std::unique_ptr<platform::RecordFile> file, const DueCloses& due) {
  storefiles::StoreFile items(storefiles::FieldLayout::load(storefiles::kSalesItemFile), std::move(file));
  const std::int64_t count = items.record_count();
  for (std::int64_t r = 1; r <= count; ++r) {
    items.read(r);
    if (due.day) zero_item_block(items, item::kDayBlock);
    if (due.week) move_item_block(items, item::kWeekBlock, item::kPreviousWeekBlock);
    if (due.period) move_item_block(items, item::kPeriodBlock, item::kPreviousPeriodBlock);
    items.write(r);
  }
}

void close_inventory(std::unique_ptr<platform::RecordFile> file, const DueCloses& due) {
  storefiles::StoreFile items(storefiles::FieldLayout::load(storefiles::kInventoryFile), std::move(file));
  const std::int64_t count = items.record_count();
  for (std::int64_t r = 1; r <= count; ++r) {
    items.read(r);
    if (due.day) close_inventory_day(items);
    if (due.week) close_inventory_span(items, inv::kWeekBlock, inv::kPreviousWeekBlock);
    if (due.period) close_inventory_span(items, inv::kPeriodBlock, inv::kPreviousPeriodBlock);
    items.write(r);
  }
}

}  // namespace kv::close
