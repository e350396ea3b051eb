// kvstoreday items STORE-DAY-FILE KVDITEM-FILE
// kvstoreday booked KVDFIN-FILE UNTIL FIELD=FIGURE...
// For a demo or a test store: writes the sales item file a back office
// would have set up for the PLUs of a store-day description
// (docs/store-day.md), so that the store's conversion finds its sales
// items; or the figures of the days the store booked before UNTIL
// (YYYYMMDD) into its financial calendar (tools/booked_days.h).
#include <iostream>

#include "base/run_error.h"
#include "frame/command_line.h"
#include "platform/files/files.h"
#include "regsim/store_day.h"
#include "tools/booked_days.h"

namespace {

constexpr kv::platform::ProgramTexts kTexts{
    "kvstoreday", "items STORE-DAY-FILE KVDITEM-FILE | booked KVDFIN-FILE UNTIL FIELD=FIGURE...",
    "Writes the sales item file (KVDITEM) for the PLUs of a store-day description, or the figures of the days\n"
    "before UNTIL (YYYYMMDD) into a financial calendar (KVDFIN): FIGURE is an ordinary Thursday's, the other days\n"
    "vary by the day of the week.\n"};

int items(const std::vector<std::string>& words) {
  auto fs = kv::platform::make_posix_file_system();
  auto text = fs->read_file(words[1], kv::platform::PathMode::Exact);
  if (!text) {
    std::cerr << "kvstoreday: cannot read " << words[1] << "\n";
    return 1;
  }
  try {
    fs->replace_file(words[2], kv::regsim::sales_item_file_from_store_day(*text), kv::platform::PathMode::Exact);
  } catch (const std::exception& e) {
    std::cerr << "kvstoreday: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int booked(const std::vector<std::string>& words) {
  std::vector<kv::tools::DayFigure> figures;
  try {
    for (std::size_t i = 3; i < words.size(); ++i) figures.push_back(kv::tools::parse_day_figure(words[i]));
  } catch (const kv::RunError& e) {
    return kv::platform::usage_error(kTexts, e.detail(), std::cerr);
  }
  auto fs = kv::platform::make_posix_file_system();
  try {
    if (!fs->exists(words[1], kv::platform::PathMode::Exact)) throw kv::RunError(53, words[1] + ": no such file");
    kv::tools::book_days_before(*fs, words[1], words[2], figures);
  } catch (const std::exception& e) {
    std::cerr << "kvstoreday: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto line = kv::platform::read_command_line(argc, argv, kTexts, {});
  if (line.exit_status) return *line.exit_status;
  const auto& words = line.operands;
  if (words.size() == 3 && words[0] == "items") return items(words);
  if (words.size() >= 4 && words[0] == "booked" && words[2].size() == 8) return booked(words);
  return kv::platform::usage_error(
      kTexts, "expected: items STORE-DAY-FILE KVDITEM-FILE, or booked KVDFIN-FILE YYYYMMDD FIELD=FIGURE...", std::cerr);
}
