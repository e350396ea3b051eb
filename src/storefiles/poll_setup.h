// The poll set-up file KVD055 of a store: records of 340 bytes; record 4
// holds the poll list, 34 table numbers as 2-byte integers 10 bytes apart.
#pragma once

#include <array>
#include <cstddef>

namespace kv::storefiles {

inline constexpr std::size_t kSetupRecordLength = 340;
inline constexpr int kPollListRecord = 4;
inline constexpr int kPollListEntries = 34;

// The 34 table numbers of the poll list record (entry i at index i - 1).
std::array<int, kPollListEntries> poll_list_entries(const char* record);

}  // namespace kv::storefiles
