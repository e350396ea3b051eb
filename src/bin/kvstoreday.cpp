// kvstoreday items STORE-DAY-FILE KVDITEM-FILE
// Writes the sales item file a back office would have set up for the PLUs of
// a store-day description (docs/store-day.md), so that a demo or a test
// store's conversion finds its sales items.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/files.h"
#include "regsim/store_day.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << "Usage: kvstoreday items STORE-DAY-FILE KVDITEM-FILE\n"
                 "Writes the sales item file (KVDITEM) for the PLUs of a store-day description.\n";
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "kvstoreday 1.0\n";
    return 0;
  }
  if (argc != 4 || std::strcmp(argv[1], "items") != 0) {
    std::cerr << "usage: kvstoreday items STORE-DAY-FILE KVDITEM-FILE (see --help)\n";
    return 2;
  }
  auto fs = kv::platform::make_posix_file_system();
  auto text = fs->read_file(argv[2], kv::platform::PathMode::Exact);
  if (!text) {
    std::cerr << "kvstoreday: cannot read " << argv[2] << "\n";
    return 1;
  }
  try {
    fs->replace_file(argv[3], kv::regsim::sales_item_file_from_store_day(*text), kv::platform::PathMode::Exact);
  } catch (const std::exception& e) {
    std::cerr << "kvstoreday: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
