// The Telnet parser on arbitrary bytes, for the fuzzer and the corpus replay
// test alike. Besides not crashing, what must hold: the same bytes give the
// same events however the reads cut them (the first byte picks the cuts),
// escaped data reads back as itself, and an encoded subnegotiation reads
// back whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/telnet.h"

namespace kv::fuzz {

inline bool same_events(const std::vector<platform::telnet::Event>& a, const std::vector<platform::telnet::Event>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].option != b[i].option || a[i].bytes != b[i].bytes) return false;
  return true;
}

// Feeds `input` in pieces of 1 to `step` bytes (the lengths cycle), into one
// event list as a port's successive reads would.
template <class Feed>
void feed_in_pieces(std::string_view input, std::size_t step, Feed&& feed) {
  std::size_t length = 1;
  while (!input.empty()) {
    const std::size_t n = length < input.size() ? length : input.size();
    feed(input.substr(0, n));
    input.remove_prefix(n);
    length = length % step + 1;
  }
}

// True when every property held.
inline bool telnet_entry(const std::uint8_t* data, std::size_t size) {
  namespace telnet = platform::telnet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t step = size == 0 ? 1 : data[0] % 16 + 1;

  std::vector<telnet::Event> whole, pieces;
  telnet::Parser one, other;
  one.feed(input, whole);
  feed_in_pieces(input, step, [&](std::string_view piece) { other.feed(piece, pieces); });
  if (!same_events(whole, pieces) || one.mid_sequence() != other.mid_sequence()) return false;

  // Escaped data is data again, whole.
  telnet::Parser data_parser;
  std::vector<telnet::Event> data_events;
  data_parser.feed(telnet::escape(input), data_events);
  if (size == 0 ? !data_events.empty()
                : data_events.size() != 1 || data_events[0].kind != telnet::Event::Kind::Data ||
                      data_events[0].bytes != input)
    return false;

  // A subnegotiation within the bound reads back as it was sent.
  const std::string_view payload = input.substr(0, telnet::kMaxSubnegotiation);
  const std::uint8_t option = size == 0 ? 44 : data[0];
  telnet::Parser sub_parser;
  std::vector<telnet::Event> sub_events;
  sub_parser.feed(telnet::subnegotiation(option, payload), sub_events);
  return sub_events.size() == 1 && sub_events[0].kind == telnet::Event::Kind::Subnegotiation &&
         sub_events[0].option == option && sub_events[0].bytes == payload && !sub_parser.mid_sequence();
}

}  // namespace kv::fuzz
