// The fuzz corpora of the Telnet parser and the network serial port's client
// protocol, replayed through the fuzzers' own entry functions: every input
// kept (findings among them) still holds the fuzzers' properties.
#include <gtest/gtest.h>

#include "fuzz/rfc2217_client_entry.h"
#include "fuzz/telnet_entry.h"
#include "support/corpus_replay.h"

namespace kv::fuzz {
namespace {

using testing::CorpusTarget;

class CorpusReplay : public ::testing::TestWithParam<CorpusTarget> {};

TEST_P(CorpusReplay, EveryInputHoldsTheProperties) { testing::replay_corpus(GetParam().name, GetParam().entry); }

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(CorpusTarget{"telnet", telnet_entry},
                                           CorpusTarget{"rfc2217_client", rfc2217_client_entry}),
                         testing::corpus_test_name);

}  // namespace
}  // namespace kv::fuzz
