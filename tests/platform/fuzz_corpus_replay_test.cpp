// The fuzz corpora of the Telnet parser and the network serial port's client
// protocol, replayed through the fuzzers' own entry functions: every input
// kept (findings among them) still holds the fuzzers' properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/rfc2217_client_entry.h"
#include "fuzz/telnet_entry.h"

namespace kv::fuzz {
namespace {

struct Corpus {
  const char* name;
  bool (*entry)(const std::uint8_t*, std::size_t);
};

class CorpusReplay : public ::testing::TestWithParam<Corpus> {};

TEST_P(CorpusReplay, EveryInputHoldsTheProperties) {
  const std::filesystem::path dir = std::filesystem::path(KV_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int inputs = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << file.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(Corpus{"telnet", telnet_entry},
                                           Corpus{"rfc2217_client", rfc2217_client_entry}),
                         [](const ::testing::TestParamInfo<Corpus>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::fuzz
