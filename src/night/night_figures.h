// The day's figures of a store as the conversion left them: the hourly
// activity file summed over its 24 hours.
#pragma once

#include <string>

#include "night/night_journal.h"
#include "platform/files.h"

namespace kv::night {

// Net sales, transactions, labour hours and labour cost of KVDHOUR; tables
// is the count of "X" in the polled-table flags given.
StoreFigures read_store_figures(platform::FileSystem& fs, const std::string& data_dir, const std::string& ext,
                                const std::string& polled_flags);

}  // namespace kv::night
