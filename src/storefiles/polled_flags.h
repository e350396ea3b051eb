// A store's polled-table flags (block item polled_flags[store]): 60
// characters, "X" at position p when the table of poll-list entry p arrived
// whole (table 0: position 35). Positions 41-48 hold the poll day the flags
// belong to (year text + poll date, "19880104"), so that a call and the
// conversion trust only marks of their own day: a call killed before it
// wrote its block leaves the flags of an earlier day behind.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frame/block.h"
#include "storefiles/poll_setup.h"

namespace kv::storefiles {

inline constexpr std::size_t kFlagLength = 60;
inline constexpr int kTableZeroPosition = kPollListEntries + 1;
inline constexpr std::size_t kPollDayAt = 40;  // from 0: positions 41-48
inline constexpr std::size_t kPollDayLength = 8;

// Year text + poll date of the block when both are four digits (the night
// always gives them); nullopt otherwise, and the flags are then trusted by
// the call number alone.
std::optional<std::string> block_poll_day(const Block& block);

// The poll day written into the flags, or "" when they carry none (eight
// zeros are flags cleared without a day).
std::string flags_poll_day(const std::string& flags);
// Writes the poll day into the flags, first making them 60 characters.
void stamp_poll_day(std::string& flags, const std::string& day);

bool position_marked(const std::string& flags, int position);

// The tables whose arrival the flags mark, by the poll list's entries:
// entry p's table when position p is marked, table 0 for position 35.
// Numbers outside 0-80 are not tables and are left out.
std::vector<int> received_tables(const std::array<int, kPollListEntries>& entries, const std::string& flags);

}  // namespace kv::storefiles
