// The store's day as its files hold it after a job, kept for the summary's
// figures and the manager's page: the close that may follow resets them.
#pragma once

#include <string>

#include "night/night_journal.h"
#include "platform/files/files.h"
#include "report/day_report.h"

namespace kv::night {

// The summary's figures of the store: its day's hours summed, and the
// tables its polled-table flags mark received.
StoreFigures day_figures(const KeptDay& day, const std::string& polled_flags);

// On the disk before the night goes on: after a power cut during the close,
// the day it reset could not be read anew.
void keep_store_day(platform::FileSystem& fs, const std::string& path, const KeptDay& day);

}  // namespace kv::night
