// How many records of a register table a phase goes through. The index is
// written by another program from what the line brought, so its counts are
// held to what the suite can hold before any loop runs on them.
#pragma once

#include <cstdint>

#include "storefiles/table_index.h"

namespace kv::convert {

// Capacities of the phases whose loops run on an index record count.
inline constexpr std::int64_t kHourRecordCapacity = 1000;  // table 25 (hour records and the header)
inline constexpr std::int64_t kEmployeeRecordCapacity = 500;
inline constexpr std::int64_t kPluSlotCapacity = 999;
// A modifier choice is a tenth (first level) or a thousandth (second level)
// of the PLU number, so a group has at most 9 choices.
inline constexpr std::int64_t kModifierChoiceCapacity = 9;

// The entry's record count as a loop bound: 0 when negative; above
// `capacity` it is RunError(9), before the phase writes anything.
std::int64_t records_to_convert(const storefiles::TableEntry& entry, int table, std::int64_t capacity);

// A group size of a modifier totals table (0 when negative); above 9 it is
// RunError(9).
std::int64_t modifier_choices(float group_size, int table);

}  // namespace kv::convert
