// The store's books for the manager's page: the POS totals of the day with
// the fields they post into, what cash over/short checks, and the day set
// in its week, period and year of the financial calendar.
#pragma once

#include <cstdint>
#include <string>

#include "report/day_report.h"
#include "report/held_store_files.h"

namespace kv::night {

// Every POS total with a count or an amount, in the file's order.
void read_pos_totals(HeldStoreFiles& files, KeptDay& day);

// The context of the calendar day `business_record` of KVDFIN (the day the
// posting wrote), the period's days and the over/short parts.
void read_books_context(HeldStoreFiles& files, std::int64_t business_record, KeptDay& day);

}  // namespace kv::night
