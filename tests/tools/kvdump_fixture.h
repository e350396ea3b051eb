// What the tests of kvdump's views share: the files in memory, the views a
// test registers (none until it adds some), and kvdump's output of the last
// run.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "tools/kvdump.h"

namespace kv::tools {

// The lines of an output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class KvdumpFixture : public ::testing::Test {
 protected:
  // kvdump with the registered views; out and err then hold this run's
  // output alone.
  int dump(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return run_kvdump(fs, args, out, err, registry);
  }

  kv::testing::MemoryFileSystem fs;
  DumpRegistry registry;
  std::ostringstream out, err;
};

}  // namespace kv::tools
