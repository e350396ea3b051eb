// The fuzz corpus of the simulator's RFC 2217 server side, replayed through
// the fuzzer's own entry function: every input kept (findings among them)
// still holds the fuzzer's properties.
#include <gtest/gtest.h>

#include "fuzz/rfc2217_server_entry.h"
#include "support/corpus_replay.h"

namespace kv::fuzz {
namespace {

using testing::CorpusTarget;

class CorpusReplay : public ::testing::TestWithParam<CorpusTarget> {};

TEST_P(CorpusReplay, EveryInputHoldsTheProperties) { testing::replay_corpus(GetParam().name, GetParam().entry); }

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::Values(CorpusTarget{"rfc2217_server", rfc2217_server_entry}),
                         testing::corpus_test_name);

}  // namespace
}  // namespace kv::fuzz
