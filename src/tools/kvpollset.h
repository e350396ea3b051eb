// kvpollset: writes a store's poll set-up file KVD055 (the menu normally
// keeps it): the poll list in record 4 and the transaction-count selector
// in record 5.
//
//   kvpollset --data-dir D --ext E [--selector N] TABLE ...
//
// TABLE is a register table number (at most 34, in poll-list order); 99 asks
// for the end-of-day; "-" leaves an entry empty.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace kv::tools {

constexpr std::size_t kPollSetupRecordLength = 340;

// Record 4 (the poll list) and record 5 (selector at byte 300) of KVD055.
void write_poll_setup(platform::FileSystem& fs, const std::string& path, const std::vector<int>& tables, int selector);

int run_kvpollset(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
