/*
 * Runs run_kvblock on the block file named by KV_BLOCK, or on KVBLOCK when the variable is unset,
 * and tells it the program's own directory.
 */
#include "tools/kvblock.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>

#include "platform/files/files.h"

// The program directory a new block names: the directory kvblock itself is in.
static std::string own_directory() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string p(path, static_cast<std::size_t>(n));
  // The slash is kept: /opt/kv/kvblock gives /opt/kv/.
  return p.substr(0, p.rfind('/') + 1);
}

int main(int argc, char** argv) {
  const char* block = std::getenv("KV_BLOCK");
  auto fs = kv::platform::make_posix_file_system();
  return kv::tools::run_kvblock(*fs, std::vector<std::string>(argv + 1, argv + argc), block ? block : "KVBLOCK",
                                own_directory(), std::cout, std::cerr);
}
