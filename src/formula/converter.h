// The converter: reorders a scanned formula into postfix order by the
// operators' precedences.
#pragma once

#include "formula/scanner.h"

namespace kv::formula {

constexpr std::size_t kOperatorStackCapacity = 500;

// A scanned form that failed stays failed; a ")" without its "(" or a "("
// without its ")" fails the formula.
Scanned convert(const Scanned& scanned);

}  // namespace kv::formula
