// A store's day in readable form (docs/store-day.md) and what follows from
// it: the register tables the simulated register holds, and, for a demo, the
// sales item file a back office would have set up for the same PLUs.
#pragma once

#include <string>

#include "regsim/register_tables.h"

namespace kv::regsim {

// tables_from_store_day (register_tables.h) throws std::invalid_argument
// naming the line for a description it cannot use.

// The bytes of a KVDITEM file (200-byte records) with one record per sold
// item of the description - a plain PLU, or a PLU with one modifier choice -
// except those marked "not on file": field 1 the item name with its
// modifier names, field 2 the PLU number with the modifier choice as a
// fraction, exactly as the conversion computes it.
std::string sales_item_file_from_store_day(const std::string& description_text);

}  // namespace kv::regsim
