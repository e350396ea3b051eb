// kvstoreday items STORE-DAY-FILE KVDITEM-FILE
// Writes the sales item file a back office would have set up for the PLUs of
// a store-day description (docs/store-day.md), so that a demo or a test
// store's conversion finds its sales items.
#include <iostream>

#include "frame/command_line.h"
#include "platform/files/files.h"
#include "regsim/store_day.h"

int main(int argc, char** argv) {
  static constexpr kv::platform::ProgramTexts kTexts{
      "kvstoreday", "items STORE-DAY-FILE KVDITEM-FILE",
      "Writes the sales item file (KVDITEM) for the PLUs of a store-day description.\n"};
  const auto line = kv::platform::read_command_line(argc, argv, kTexts, {});
  if (line.exit_status) return *line.exit_status;
  const auto& words = line.operands;
  if (words.size() != 3 || words[0] != "items")
    return kv::platform::usage_error(kTexts, "expected: items STORE-DAY-FILE KVDITEM-FILE", std::cerr);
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
