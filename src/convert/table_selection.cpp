/*
 * Decides which table files belong to the block's poll day. select_tables compares that day with
 * the one in the store's flags, reads the poll list from the store's setup file, and fills a
 * TableSelection that the two member functions then answer from. An early return leaves the
 * selection inactive, which lets every table through.
 */
#include "convert/table_selection.h"

#include <algorithm>

#include "storefiles/poll_setup.h"
#include "storefiles/polled_flags.h"
#include "storefiles/store_path.h"

namespace kv::convert {
namespace {

bool contains(const std::vector<int>& list, int t) { return std::find(list.begin(), list.end(), t) != list.end(); }

std::array<int, storefiles::kPollListEntries> poll_list(platform::FileSystem& fs, const std::string& path) {
  std::array<int, storefiles::kPollListEntries> entries{};
  // A missing or too short setup file gives a list of zeros, which select_tables drops because
  // zero lies outside 1 to 80.
  if (!fs.exists(path)) return entries;
  auto file = fs.open_records(path, storefiles::kSetupRecordLength);
  if (file->record_count() < storefiles::kPollListRecord) return entries;
  std::string record(storefiles::kSetupRecordLength, '\0');
  file->read(storefiles::kPollListRecord, record.data());
  return storefiles::poll_list_entries(record.data());
}

}  // namespace

bool TableSelection::received_table(int table) const { return !active || contains(received, table); }

std::vector<int> TableSelection::not_received() const {
  std::vector<int> out;
  for (int t : listed)
    if (!contains(received, t)) out.push_back(t);
  return out;
}

const std::vector<int>& converted_tables() {
  static const std::vector<int> tables = {5, 16, 17, 18, 24, 25, 29, 31, 33, 34, 60, 61, 62};
  return tables;
}

TableSelection select_tables(platform::FileSystem& fs, const Block& block, const std::string& data_dir,
                             const std::string& store_ext) {
  TableSelection selection;
  const auto day = storefiles::block_poll_day(block);
  const auto store = static_cast<std::size_t>(block.store_number);
  // A negative store number became a huge unsigned value in the cast, so this one comparison
  // refuses it too.
  if (!day || store >= block.polled_flags.size()) return selection;
  const std::string& flags = block.polled_flags[store];
  const std::string flags_day = storefiles::flags_poll_day(flags);
  if (flags_day.empty()) return selection;
  // Set before the days are compared: with flags of another day the selection is active and
  // received stays empty, so received_table refuses every table.
  selection.active = true;
  selection.poll_day = *day;
  const auto entries = poll_list(fs, storefiles::store_file_path(data_dir, "KVD055", store_ext));
  for (int t : entries)
    if (t >= 1 && t <= 80 && !contains(selection.listed, t)) selection.listed.push_back(t);
  // Flags of another day: this day's poll received nothing.
  if (flags_day == *day) selection.received = storefiles::received_tables(entries, flags);
  return selection;
}

}  // namespace kv::convert
