/*
 * Turns floating-point counts from the table index into whole loop bounds, and refuses one above
 * the caller's capacity instead of cutting it down.
 */
#include "convert/table_limits.h"

#include <string>

#include "base/numeric.h"
#include "base/run_error.h"

namespace kv::convert {
namespace {

std::int64_t bounded(double value, int table, std::int64_t capacity, const char* what) {
  // The upper limit is one past the capacity, so that an excessive count stays recognisable: with
  // capacity 9, a size of 12 gives 10, which the test below refuses.
  const std::int64_t n = whole_within(value, std::int64_t{0}, capacity + 1);
  if (n > capacity) {
    throw RunError(kSubscriptOutOfRange,
                   "table " + std::to_string(table) + " " + what + " above " + std::to_string(capacity));
  }
  return n;
}

}  // namespace

std::int64_t records_to_convert(const storefiles::TableEntry& entry, int table, std::int64_t capacity) {
  return bounded(entry.record_count, table, capacity, "record count");
}

std::int64_t modifier_choices(float group_size, int table) {
  return bounded(group_size, table, kModifierChoiceCapacity, "group size");
}

}  // namespace kv::convert
