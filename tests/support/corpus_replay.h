// The replay of a fuzz corpus (fuzz/corpus/TARGET/) in a normal test run:
// every input kept, findings among them, goes once more through its
// target's entry, so that what a fuzzer once found stays fixed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::testing {

// True when the input holds the target's properties.
using CorpusCheck = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// A test failure for every input of the target's corpus that does not hold,
// and for a corpus that is missing or empty.
void replay_corpus(const std::string& target, const CorpusCheck& holds);

// A corpus and the entry that judges its inputs, as a test parameter named
// after the corpus.
struct CorpusTarget {
  const char* name;
  bool (*entry)(const std::uint8_t*, std::size_t);
};
inline std::string corpus_test_name(const ::testing::TestParamInfo<CorpusTarget>& info) { return info.param.name; }

}  // namespace kv::testing
