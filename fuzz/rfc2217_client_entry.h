// The network serial port's client protocol on arbitrary server bytes, for
// the fuzzer and the corpus replay test alike. Besides not crashing: the
// outcome does not depend on how the reads cut the bytes, and the replies a
// server can draw out stay bounded however much it sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/telnet_entry.h"
#include "platform/serial/rfc2217_client_protocol.h"

namespace kv::fuzz {

struct ClientOutcome {
  std::string data, replies;
  bool agreed = false, refused = false, carrier = false, modem_state_seen = false;
  bool operator==(const ClientOutcome&) const = default;
};

inline ClientOutcome client_outcome(platform::Rfc2217ClientProtocol& p, std::string& replies) {
  replies += p.take_replies();
  return {p.received(), replies, p.agreed(), p.refused(), p.carrier(), p.modem_state_seen()};
}

// True when every property held.
inline bool rfc2217_client_entry(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size == 0 ? 1 : data[0] % 16 + 1;

  platform::Rfc2217ClientProtocol whole, pieces;
  std::string whole_replies, piece_replies;
  whole.receive(input);
  feed_in_pieces(input, step, [&](std::string_view piece) {
    pieces.receive(piece);
    piece_replies += pieces.take_replies();  // as the port sends them after every read
  });
  const ClientOutcome a = client_outcome(whole, whole_replies);
  const ClientOutcome b = client_outcome(pieces, piece_replies);
  if (!(a == b)) return false;
  // Every option is answered at most twice (a DO or DONT, a WILL or WONT) of
  // three bytes each, whatever the server repeats.
  return a.replies.size() <= 256u * 2 * 3;
}

}  // namespace kv::fuzz
