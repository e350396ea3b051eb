#include "platform/serial/telnet.h"

namespace kv::platform::telnet {

void Parser::emit_data(char c, std::vector<Event>& out) {
  if (out.empty() || out.back().kind != Event::Kind::Data) out.push_back(Event{});
  out.back().bytes.push_back(c);
}

void Parser::end_subnegotiation(std::vector<Event>& out) {
  Event e{Event::Kind::Subnegotiation, 0, {}};
  if (!sub_.empty()) {
    e.option = static_cast<std::uint8_t>(sub_[0]);
    e.bytes = sub_.substr(1);
  }
  out.push_back(std::move(e));
  sub_.clear();
}

void Parser::take_sub_byte(char c) {
  sub_.push_back(c);
  if (sub_.size() > kMaxSubnegotiation + 1) {  // the option byte, then the payload
    sub_.clear();
    state_ = State::Data;
  }
}

void Parser::feed(std::string_view input, std::vector<Event>& out) {
  for (char c : input) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::Data:
        if (b == kIac)
          state_ = State::Iac;
        else
          emit_data(c, out);
        break;
      case State::Iac:
        state_ = State::Data;
        if (b == kIac) {
          emit_data(c, out);
        } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
          pending_ = b == kWill   ? Event::Kind::Will
                     : b == kWont ? Event::Kind::Wont
                     : b == kDo   ? Event::Kind::Do
                                  : Event::Kind::Dont;
          state_ = State::Negotiate;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::Sub;
        } else {
          // NOP, GA, a stray SE and the like carry nothing for a serial line.
          out.push_back(Event{Event::Kind::Command, b, {}});
        }
        break;
      case State::Negotiate:
        out.push_back(Event{pending_, b, {}});
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac)
          state_ = State::SubIac;
        else
          take_sub_byte(c);
        break;
      case State::SubIac:
        if (b == kIac) {
          state_ = State::Sub;
          take_sub_byte(c);
        } else if (b == kSe) {
          end_subnegotiation(out);
          state_ = State::Data;
        } else {
          // IAC followed by anything else inside a subnegotiation: a peer
          // that forgot the SE. Close the subnegotiation here and take the
          // byte as the command it starts.
          end_subnegotiation(out);
          state_ = State::Iac;
          feed(std::string_view(&c, 1), out);
        }
        break;
    }
  }
}

std::string escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) out.push_back(c);
  }
  return out;
}

std::string negotiation(std::uint8_t command, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

std::string subnegotiation(std::uint8_t option, std::string_view payload) {
  std::string out{static_cast<char>(kIac), static_cast<char>(kSb)};
  // The option byte is doubled like the payload: option 255 would otherwise
  // read as the IAC that ends the subnegotiation.
  out += escape(std::string(1, static_cast<char>(option)) + std::string(payload));
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(kSe));
  return out;
}

}  // namespace kv::platform::telnet
