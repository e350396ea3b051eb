/*
 * Turns a store's flag text into the list of tables that arrived, and keeps a poll day inside the
 * same text. Marks and day are read independently: received_tables never looks at the day, so
 * comparing flags_poll_day with block_poll_day is left to the caller. A position beyond the end of
 * the text counts as unmarked.
 */
#include "storefiles/polled_flags.h"

#include <algorithm>
#include <cctype>

namespace kv::storefiles {
namespace {

constexpr int kLastTable = 80;

bool four_digits(const std::string& text) {
  return text.size() == 4 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::optional<std::string> block_poll_day(const Block& block) {
  if (!four_digits(block.year_text) || !four_digits(block.poll_date)) return std::nullopt;
  return block.year_text + block.poll_date;
}

std::string flags_poll_day(const std::string& flags) {
  // Below 48 characters the day would be cut short, and below 40 substr would throw.
  if (flags.size() < kPollDayAt + kPollDayLength) return "";
  const std::string day = flags.substr(kPollDayAt, kPollDayLength);
  // The zeros of flags cleared without a day are no day.
  if (day == std::string(kPollDayLength, '0')) return "";
  return std::all_of(day.begin(), day.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ? day : "";
}

void stamp_poll_day(std::string& flags, const std::string& day) {
  if (flags.size() < kFlagLength) flags.resize(kFlagLength, '0');
  flags.replace(kPollDayAt, kPollDayLength, day.substr(0, kPollDayLength));
}

bool position_marked(const std::string& flags, int position) {
  return position >= 1 && static_cast<std::size_t>(position) <= flags.size() &&
         flags[static_cast<std::size_t>(position - 1)] == 'X';
}

std::vector<int> received_tables(const std::array<int, kPollListEntries>& entries, const std::string& flags) {
  std::vector<int> tables;
  auto add = [&](int t) {
    // A table listed twice is returned once, at its first place: marked entries 5, 0, 5 give 5, 0,
    // and position 35 then adds nothing.
    if (t >= 0 && t <= kLastTable && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  };
  for (int p = 1; p <= kPollListEntries; ++p)
    if (position_marked(flags, p)) add(entries[static_cast<std::size_t>(p - 1)]);
  if (position_marked(flags, kTableZeroPosition)) add(0);
  return tables;
}

}  // namespace kv::storefiles
