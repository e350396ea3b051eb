// The two purges of a period close: invoices (KVDINVO) and projection
// history lines (KVDHIST) dated before the cut-off, the previous period's
// start, are removed, and so is every one whose date cannot be read. Kept
// records and lines stay in their order; kept invoices are numbered anew
// from 1. Both work on a whole file's bytes and give the new bytes; the
// close puts them in place atomically (storefiles/store_transaction.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::close {

struct PurgeCount {
  std::int64_t kept = 0;
  std::int64_t dropped = 0;
};

// Dates are MMDDYY, the year through the pivot of calendar/year_pivot.h.
// An invoice is dropped when its flag is "D", whatever its date.
std::string purge_invoices(std::string_view file, double cut_off, PurgeCount* count = nullptr);
// Lines end in CR LF or LF; kept lines are written with CR LF.
std::string purge_history(std::string_view file, double cut_off, PurgeCount* count = nullptr);

}  // namespace kv::close
