// Every input kept in the fuzz corpora (fuzz/corpus/TARGET/), findings
// included, goes once more through its target's entry: what a fuzzer once
// found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "block_file_entry.h"
#include "key_script_entry.h"
#include "poll_setup_entry.h"
#include "register_fields_entry.h"
#include "register_line_entry.h"
#include "store_files_entry.h"
#include "table_index_entry.h"

namespace kv::fuzz {
namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryKeptInputRunsThroughItsEntry) {
  const std::filesystem::path dir = std::filesystem::path(KV_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> inputs;
  for (const auto& e : std::filesystem::directory_iterator(dir)) inputs.push_back(e.path());
  ASSERT_FALSE(inputs.empty());
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string input = bytes.str();
    EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"block_file", run_block_file_input},
                                           Target{"key_script", run_key_script_input},
                                           Target{"register_fields", run_register_fields_input},
                                           Target{"store_files", run_store_files_input},
                                           Target{"register_line", run_register_line_input},
                                           Target{"table_index", run_table_index_input},
                                           Target{"poll_setup", run_poll_setup_input}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::fuzz
