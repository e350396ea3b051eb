// The scanner: splits a formula text into operands and operators, files
// every operand in the slot table and rewrites each minus sign as a
// multiplication by the constant -1 of slot 1.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "formula/failure.h"
#include "formula/items.h"
#include "formula/slot_table.h"

namespace kv::formula {

struct Scanned {
  Items items;
  Failure failure = Failure::None;
  // Where in the text (bytes from 0) each item came from, and where the
  // failure was met: for a person told what is wrong with a formula.
  std::vector<std::size_t> at;
  std::size_t failure_at = 0;
};

// Scans up to the end of the text or its first "~". Slots taken before a
// failure stay taken.
Scanned scan(std::string_view formula, SlotTable& slots);

}  // namespace kv::formula
