// Every input kept in the fuzz corpus goes once more through the fuzz
// target's entry, so that a fixed finding stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formula_entry.h"

namespace {

TEST(FormulaFuzzCorpus, EveryInputRunsClean) {
  const std::filesystem::path dir = std::filesystem::path(KV_SOURCE_DIR) / "fuzz/corpus/formula";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kv::fuzz::run_formula_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
