// The probe search over the financial calendar: a bisection over day records
// whose keys ascend, looking for a probe key that sorts between two key
// values and that no record holds. It reads one record per step, about nine
// for a table of 450. The day records are read through the financial file's
// codec (storefiles/fin_file.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storefiles/fin_file.h"

namespace kv::calendar {

using CalendarKey = std::function<std::string(const storefiles::FinRecord&)>;

// Over ascending keys that never equal the probe, the search ends on the
// last record whose key is less than the probe (record 1 when the probe is
// less than every key and `first` is 1); a record whose key equals the probe
// ends it there.
std::int64_t probe_search(storefiles::FinFile& reader, std::string_view probe, const CalendarKey& key,
                          std::int64_t first, std::int64_t last);

// Keys of a day record: its day status (field 96) and its period key, the
// period number as a two-character right-aligned decimal text (" 1" ... "20").
std::string status_key(const storefiles::FinRecord& record);
std::string period_key(int period);
std::string record_period_key(const storefiles::FinRecord& record);

// Probes: between the reached and the future days, between the future days
// and the empty slots, and between the days of period p and the next.
constexpr std::string_view kProbeAfterReached = "A";
constexpr std::string_view kProbeAfterFuture = "M";
std::string probe_after_period(int period);

}  // namespace kv::calendar
