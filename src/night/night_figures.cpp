/*
 * Sums a store's hourly activity file into its figures for the day, and counts its polled tables
 * from the flags.
 */
#include "night/night_figures.h"

#include <algorithm>

#include "storefiles/store_file.h"

namespace kv::night {
namespace {
constexpr int kHourlyFile = 4;
constexpr int kHours = 24;
}  // namespace

StoreFigures read_store_figures(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                const std::string& polled_flags) {
  StoreFigures figures;
  figures.tables = static_cast<int>(std::count(polled_flags.begin(), polled_flags.end(), 'X'));
  // With no hourly file the sums stay 0, while the table count still stands.
  if (!fs.exists(data_dir + "KVDHOUR." + ext)) return figures;
  auto hourly = storefiles::select_store_file(fs, kHourlyFile, data_dir, ext);
  // A file with fewer than 24 records is summed as far as it goes.
  for (int hour = 1; hour <= kHours && hour <= hourly.record_count(); ++hour) {
    hourly.read(hour);
    figures.net_sales += hourly.single(1);
    figures.transactions += hourly.single(2);
    figures.labour_cost += hourly.single(4);
    figures.labour_hours += hourly.single(5);
  }
  return figures;
}

}  // namespace kv::night
