// What a fuzz entry does when the code under test broke a promise: says
// which, and aborts, so that libFuzzer keeps the input and the corpus replay
// test fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kv::fuzz {

inline void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

}  // namespace kv::fuzz
