/*
 * Bisects the day records by a text key taken from each one, and supplies the keys and probes for
 * it. Both sides are compared as text, so keys must ascend in character order over the searched
 * range.
 */
#include "calendar/calendar_probe.h"

namespace kv::calendar {

std::int64_t probe_search(storefiles::FinFile& reader, std::string_view probe, const CalendarKey& key,
                          std::int64_t first, std::int64_t last) {
  std::int64_t low = first, high = last;
  std::int64_t m = (low + high) / 2;
  std::string k = key(reader.read(m));
  while (low <= high) {
    const int order = std::string_view(probe).compare(k);
    if (order == 0) break;
    if (order > 0) {
      low = m + 1;
    } else {
      high = m - 1;
    }
    // When no key matches, low ends one above high and the halving rounds down to high, the last
    // smaller record. With records 1 to 10 and smaller keys in 1 to 4, m goes 5, 2, 3, 4 and stays
    // at 4.
    m = (low + high) / 2;
    // If record 1 already sorts above the probe, high falls to 0; record 1 is read and returned
    // instead. The caller cannot tell this from a record 1 that sorts below the probe.
    if (m == 0) m = 1;
    k = key(reader.read(m));
  }
  return m;
}

std::string status_key(const storefiles::FinRecord& record) { return std::string(1, record.status()); }

std::string period_key(int period) {
  // The leading space keeps text order equal to number order: " 9" sorts before "10".
  const std::string text = " " + std::to_string(period);
  return text.substr(text.size() - 2);
}

std::string record_period_key(const storefiles::FinRecord& record) { return period_key(record.period()); }

// " 4.5" sorts after " 4", being longer, and before " 5".
std::string probe_after_period(int period) { return period_key(period) + ".5"; }

}  // namespace kv::calendar
