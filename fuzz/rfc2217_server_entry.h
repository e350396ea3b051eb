// The simulator's server side of the Com Port option on arbitrary client
// bytes, for the fuzzer and the corpus replay test alike. Besides not
// crashing: the line data, the speeds asked for and the answers do not
// depend on how the reads cut the bytes, and a speed handed on is one the
// line can run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/telnet_entry.h"
#include "regsim/rfc2217_server_session.h"

namespace kv::fuzz {

inline std::string server_inputs_text(const std::vector<regsim::Rfc2217ServerSession::Input>& inputs) {
  std::string text;
  for (const auto& in : inputs)
    text += in.kind == regsim::Rfc2217ServerSession::Input::Kind::Data ? "D" + in.data + "\n"
                                                                       : "B" + std::to_string(in.baud) + "\n";
  return text;
}

// True when every property held.
inline bool rfc2217_server_entry(const std::uint8_t* data, std::size_t size) {
  using Session = regsim::Rfc2217ServerSession;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size == 0 ? 1 : data[0] % 16 + 1;

  Session whole, pieces;
  std::string whole_out = whole.greeting(), piece_out = pieces.greeting();
  std::vector<Session::Input> whole_in, piece_in;
  whole.receive(input, whole_in);
  whole.set_carrier(true);
  whole_out += whole.take_output();
  feed_in_pieces(input, step, [&](std::string_view piece) {
    pieces.receive(piece, piece_in);
    piece_out += pieces.take_output();
  });
  pieces.set_carrier(true);
  piece_out += pieces.take_output();

  for (const auto& in : whole_in)
    if (in.kind == Session::Input::Kind::Baud && (in.baud <= 0 || in.baud > 1000000)) return false;
  return server_inputs_text(whole_in) == server_inputs_text(piece_in) && whole_out == piece_out &&
         whole.baud() == pieces.baud() && whole.agreed() == pieces.agreed();
}

}  // namespace kv::fuzz
