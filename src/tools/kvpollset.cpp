/*
 * Writes the first five records of a poll set-up file as one block built from command-line table
 * numbers. run_kvpollset turns the arguments into integers and checks their ranges before
 * write_poll_setup opens the file, so a rejected command line leaves the file as it was. A table
 * out of range returns 2 and a RunError from the write returns 1, while a list that later calls
 * would not fetch is still written and only warned about.
 */
#include "tools/kvpollset.h"

#include <cstring>
#include <ostream>

#include "base/run_error.h"
#include "frame/command_line.h"
#include "storefiles/mbf.h"
#include "storefiles/store_path.h"

namespace kv::tools {

void write_poll_setup(platform::FileSystem& fs, const std::string& path, const std::vector<int>& tables, int selector) {
  storefiles::refuse_unplain_store_file(fs, path);
  auto file = fs.open_records(path, kPollSetupRecordLength);
  // Spaces remain in whatever is not set below when the file has fewer than five records.
  std::string records(5 * kPollSetupRecordLength, ' ');
  if (file->record_count() >= 5) file->read_many(1, 5, records.data());  // keep what the menu keeps there
  // Record 4 starts at offset 3 * 340 = 1020, and its 34 entries of 10 bytes fill it exactly.
  char* list = records.data() + 3 * kPollSetupRecordLength;
  // All 34 entries are written even for a short list, so nothing of an earlier, longer list
  // survives.
  for (std::size_t i = 0; i < 34; ++i) {
    const int table = i < tables.size() ? tables[i] : 0;
    // An entry is a 2-byte integer followed by two 4-byte reals, both set to zero here.
    const auto number = mbf::from_integer(static_cast<std::int16_t>(table));
    const auto zero = mbf::from_single(0);
    std::memcpy(list + 10 * i, number.data(), 2);
    std::memcpy(list + 10 * i + 2, zero.data(), 4);
    std::memcpy(list + 10 * i + 6, zero.data(), 4);
  }
  // The selector is stored as one character, so it must be a single digit; the caller allows 1-4.
  records[4 * kPollSetupRecordLength + 300] = static_cast<char>('0' + selector);
  file->write_many(1, 5, records.data());
}

int run_kvpollset(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  static constexpr platform::ProgramTexts kTexts{
      "kvpollset", "--data-dir DIR --ext EXT [--selector N] TABLE...",
      "Writes the store's poll set-up file KVD055: the poll list (up to 34 table numbers; 99 = end-of-day,\n"
      "- = empty entry) and the transaction-count selector 1-4 (default 1). Entries 1-15 are fetched only\n"
      "by a call that builds the table index: a night's tables go in entries 16-34, after 15 \"-\".\n"};
  static constexpr platform::OptionSpec kOptions[] = {
      {"data-dir", 'd', "DIR", "the store's data directory (with or without a trailing /)"},
      {"ext", 'e', "EXT", "the store extension (\"005\")"},
      {"selector", 's', "N", "the transaction-count selector 1-4"},
  };
  const platform::CommandLine line = platform::read_command_line(args, kTexts, kOptions, out, err);
  if (line.exit_status) return *line.exit_status;
  const std::string data_dir = platform::directory_prefix(line.value("data-dir"));
  const std::string ext = line.value("ext");
  int selector = 1;
  std::vector<int> tables;
  try {
    if (line.has("selector")) selector = std::stoi(line.value("selector"));
    // "-" has to be caught before std::stoi, which throws on it.
    for (const std::string& t : line.operands) tables.push_back(t == "-" ? 0 : std::stoi(t));
  } catch (const std::exception&) {
    return platform::usage_error(kTexts, "a table or selector is not a number", err);
  }
  if (ext.empty() || tables.size() > 34 || selector < 1 || selector > 4) {
    return platform::usage_error(kTexts, "need --ext, at most 34 tables and a selector 1-4", err);
  }
  // 0 is accepted because "-" has already become 0.
  for (int t : tables)
    if (t < 0 || (t > 80 && t != 99)) {
      err << "kvpollset: table " << t << " is not 0-80 or 99\n";
      return 2;
    }
  try {
    write_poll_setup(fs, storefiles::store_file_path(data_dir, "KVD055", ext), tables, selector);
  } catch (const RunError& e) {
    err << "kvpollset: " << e.what() << "\n";
    return 1;
  }
  // The poller reads entries 1-15 only on a call that builds the table
  // index: a list kept there is fetched once, then never again.
  bool later_entries = false;
  // Index 15 is entry 16. Neither 0 nor 99 counts as a table: fifteen "-" and then 5 gives no
  // warning, but fifteen "-" and then 99 does.
  for (std::size_t i = 15; i < tables.size(); ++i) later_entries |= tables[i] >= 1 && tables[i] <= 80;
  if (!later_entries)
    err << "kvpollset: warning: entries 16-34 of the poll list of store " << ext
        << " hold no table; entries 1-15 are fetched only when the table index is built, so every later call "
           "fetches nothing (15 \"-\" before the tables start them at entry 16)\n";
  return 0;
}

}  // namespace kv::tools
