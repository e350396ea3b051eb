// The store's day read from its files for the manager's page: the hourly
// activity, the sales items sold, the day's record of the financial
// calendar and the conversion's exception files. Files that are not there
// read as an empty part of the day; nothing is created.
#pragma once

#include <string>
#include <vector>

#include "platform/files/files.h"
#include "report/day_report.h"

namespace kv::night {

// `date` is the day the night runs for, YYYYMMDD: the calendar's business
// day as of that day gives the financial fields.
KeptDay read_store_day(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                       const std::string& date);

// The register tables of the store's poll list that a call of the night
// would fetch (entries 16-30, 16-34 with the labour option; table 0 after
// them) and the register has (a byte count above 0 in the table index), whose
// polled-table flag is not "X".
std::vector<int> tables_not_received(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                     const std::string& polled_flags, bool labour_option);

// A line of the sales item exceptions file as its parts; nullopt for a line
// of another shape.
std::optional<UnknownPlu> parse_unknown_plu(const std::string& line);

}  // namespace kv::night
