// The run-time error number an action raises; 0 when it raises none.
#pragma once

#include "base/run_error.h"

namespace kv::testing {

template <typename F>
int error_number_of(F&& action) {
  try {
    action();
  } catch (const RunError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace kv::testing
