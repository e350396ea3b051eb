// The register at the far end of the simulated line, one per connection.
// The simulator's main plugs this in; tests may hand regsim_main a factory of
// their own.
#pragma once

#include <functional>
#include <memory>

#include "regsim/line_peer.h"
#include "regsim/options.h"

namespace kv::regsim {

std::unique_ptr<LinePeer> make_register(const RegsimOptions& options);

using RegisterFactory = std::function<std::unique_ptr<LinePeer>(const RegsimOptions&)>;

}  // namespace kv::regsim
