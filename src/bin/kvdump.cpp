/*
 * Runs run_kvdump on the POSIX file system with the arguments after the program name and the dumps
 * of suite_dumps.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "tools/kvdump_suite.h"

int main(int argc, char** argv) {
  auto fs = kv::platform::make_posix_file_system();
  return kv::tools::run_kvdump(*fs, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                               kv::tools::suite_dumps());
}
