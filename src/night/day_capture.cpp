/*
 * Sums a day into summary figures and saves the day to disk.
 */
#include "night/day_capture.h"

#include <algorithm>

#include "report/day_totals.h"
#include "report/store_day_file.h"

namespace kv::night {

StoreFigures day_figures(const KeptDay& day, const std::string& polled_flags) {
  const DayTotals totals = day_totals(day);
  // Only a capital X counts, so "X-XX" gives 3.
  return StoreFigures{totals.net_sales, totals.transactions, totals.labour_hours, totals.labour_cost,
                      static_cast<int>(std::count(polled_flags.begin(), polled_flags.end(), 'X'))};
}

void keep_store_day(platform::FileSystem& fs, const std::string& path, const KeptDay& day) {
  // Written beside the target and renamed once synced, so path never holds half a day; the
  // directory sync makes the rename last.
  const std::string kept = path + ".new";
  fs.write_synced(kept, format_kept_day(day), platform::PathMode::Exact);
  fs.rename(kept, path, platform::PathMode::Exact);
  fs.sync_directory(path, platform::PathMode::Exact);
}

}  // namespace kv::night
