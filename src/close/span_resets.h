// The span resets of a close: the sales item file KVDITEM and the inventory
// file KVDINVT move on from the day, week and period that end. Every record
// is read and written back, also when no span is due.
#pragma once

#include <memory>

#include "close/due_closes.h"
#include "platform/files/files.h"

namespace kv::close {

// Sales items (200-byte records): per span a block of five fields (three
// integers, two reals); day 6-10, current week 11-15, current period 16-20,
// previous week 21-25, previous period 26-30. An ended week or period moves
// into its previous block; the ended span's fields become 0.
void close_sales_items(std::unique_ptr<platform::RecordFile> file, const DueCloses& due);

// Inventory items (380-byte records): per span a block of nine reals b1-b9;
// day 35-43, current week 44-52, current period 53-61, previous week 62-70,
// previous period 71-79. The next span opens with the figure entered for the
// end of the ended one (b2 of 0 or more), else with its opening figure carried
// through b4 - b6 - b5 + b8; -0.0001 in b2 means no entry. In single precision.
void close_inventory(std::unique_ptr<platform::RecordFile> file, const DueCloses& due);

constexpr float kNoEntry = -0.0001f;

}  // namespace kv::close
