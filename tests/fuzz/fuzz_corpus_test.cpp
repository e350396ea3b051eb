// Every input kept in the fuzz corpora (fuzz/corpus/TARGET/), findings
// included, goes once more through its target's entry: what a fuzzer once
// found stays fixed.
#include <gtest/gtest.h>

#include <string>

#include "block_file_entry.h"
#include "key_script_entry.h"
#include "poll_setup_entry.h"
#include "register_fields_entry.h"
#include "register_line_entry.h"
#include "store_files_entry.h"
#include "support/corpus_replay.h"
#include "table_index_entry.h"

namespace kv::fuzz {
namespace {

// Replays the stored inputs of each fuzz target as one parameterised test. A target pairs a corpus
// name with its entry function, and the test hands both to the replay helper, which feeds the
// function the bytes of an input.
struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryKeptInputRunsThroughItsEntry) {
  // An entry returns 0 when it has dealt with an input, which is turned here into the true that
  // the callback reports.
  testing::replay_corpus(GetParam().name, [entry = GetParam().entry](const std::uint8_t* data, std::size_t size) {
    return entry(data, size) == 0;
  });
}

// The target name also becomes the test's suffix, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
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
