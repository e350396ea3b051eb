/*
 * Runs run_kvpollset on the POSIX file system with the arguments after the program name.
 */
#include "tools/kvpollset.h"

#include <iostream>

#include "platform/files/files.h"

int main(int argc, char** argv) {
  auto fs = kv::platform::make_posix_file_system();
  return kv::tools::run_kvpollset(*fs, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
