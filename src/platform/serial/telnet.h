// Telnet framing as a network serial port (RFC 2217) uses it: the byte-level
// parser shared by the client port and the simulator's server, and the
// encoders for commands, subnegotiations and escaped data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionEcho = 1;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

// One thing found in the byte stream, in the order it came.
struct Event {
  enum class Kind {
    Data,  // `bytes`: line data, IAC IAC already undone
    Will,  // `option`
    Wont,
    Do,
    Dont,
    Subnegotiation,  // `option` and its payload in `bytes`, unescaped
    Command,         // any other IAC command, `option` holds its code
  };
  Kind kind = Kind::Data;
  std::uint8_t option = 0;
  std::string bytes;
};

// The longest subnegotiation payload kept. A Com Port subnegotiation has a
// few bytes; one that runs past this (an IAC SB never closed) is cut here:
// it is dropped and the bytes after the cut are read as data again.
inline constexpr std::size_t kMaxSubnegotiation = 256;

// A state machine over the incoming bytes: a command or subnegotiation split
// across reads is completed by the next feed.
class Parser {
 public:
  // Appends the events completed by `input` to `out`; consecutive data bytes
  // join into one Data event.
  void feed(std::string_view input, std::vector<Event>& out);
  // True while in the middle of a command or subnegotiation.
  bool mid_sequence() const { return state_ != State::Data; }

 private:
  enum class State { Data, Iac, Negotiate, Sub, SubIac };
  // Hands on the subnegotiation gathered so far and forgets it.
  void end_subnegotiation(std::vector<Event>& out);
  void emit_data(char c, std::vector<Event>& out);
  // One byte of a subnegotiation; past kMaxSubnegotiation the whole of it
  // is dropped.
  void take_sub_byte(char c);

  State state_ = State::Data;
  Event::Kind pending_ = Event::Kind::Will;
  std::string sub_;  // option byte, then the payload
};

// Data with every 255 doubled.
std::string escape(std::string_view data);
// IAC + command + option.
std::string negotiation(std::uint8_t command, std::uint8_t option);
// IAC SB option payload IAC SE, the option and the payload escaped.
std::string subnegotiation(std::uint8_t option, std::string_view payload);

}  // namespace kv::platform::telnet
