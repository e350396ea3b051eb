/*
 * Feeds each file of a corpus directory to the given check and reports the path of an input that
 * fails it.
 */
#include "support/corpus_replay.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kv::testing {

void replay_corpus(const std::string& target, const CorpusCheck& holds) {
  const std::filesystem::path dir = std::filesystem::path(KV_SOURCE_DIR) / "fuzz" / "corpus" / target;
  // A failed ASSERT returns from this function, while the EXPECT in the loop lets the remaining
  // inputs run.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) inputs.push_back(entry.path());
  ASSERT_FALSE(inputs.empty()) << dir;
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(holds(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << path;
  }
}

}  // namespace kv::testing
