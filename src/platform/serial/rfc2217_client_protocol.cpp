/*
 * Turns a server's bytes into state the socket side can ask about, and builds the bytes to send,
 * without doing any I/O. receive() runs the wire through the Telnet parser and hands each event to
 * on_event(), which appends line data to received_, queues negotiation answers in replies_ and
 * passes Com Port subnegotiations on to on_com_port(). Queued answers go nowhere by themselves:
 * the caller must fetch them with take_replies() after receive() and write them to the connection.
 */
#include "platform/serial/rfc2217_client_protocol.h"

#include <vector>

#include "platform/serial/rfc2217_codes.h"

namespace kv::platform {
namespace {

using namespace telnet;

bool accepted_option(std::uint8_t option) {
  return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort;
}

// Most significant byte first: 2400 is 0x00000960 and gives the bytes 00 00 09 60. The zero bytes
// count as content, so the result must be handled by its length, not as a C string.
std::string big_endian32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string com_port(std::uint8_t code, std::string_view value) {
  std::string payload(1, static_cast<char>(code));
  payload += value;
  return subnegotiation(kOptionComPort, payload);
}

}  // namespace

std::string Rfc2217ClientProtocol::opening() const { return negotiation(kWill, kOptionComPort); }

std::string Rfc2217ClientProtocol::baud_setting(int baud) const {
  return com_port(rfc2217::kSetBaudrate, big_endian32(static_cast<std::uint32_t>(baud)));
}

std::string Rfc2217ClientProtocol::line_settings(int baud) const {
  std::string out = baud_setting(baud);
  out += com_port(rfc2217::kSetDatasize, std::string(1, 7));
  out += com_port(rfc2217::kSetParity, std::string(1, static_cast<char>(rfc2217::kParityEven)));
  out += com_port(rfc2217::kSetStopsize, std::string(1, 1));
  out += com_port(rfc2217::kSetModemstateMask, std::string(1, static_cast<char>(0xFF)));
  return out;
}

void Rfc2217ClientProtocol::receive(std::string_view wire) {
  std::vector<Event> events;
  parser_.feed(wire, events);
  for (const Event& e : events) on_event(e);
}

void Rfc2217ClientProtocol::on_event(const Event& e) {
  switch (e.kind) {
    case Event::Kind::Data:
      received_ += e.bytes;
      break;
    case Event::Kind::Will:
      if (!accepted_option(e.option)) {
        // Once per option: a peer that repeats an offer gets no stream of
        // refusals to grow our output.
        if (dont_sent_.insert(e.option).second) replies_ += negotiation(kDont, e.option);
        break;
      }
      if (e.option == kOptionComPort) agreed_ = true;
      // insert() reports whether the option is new, so a repeated WILL gets no second DO.
      // Answering every repeat could leave two ends acknowledging each other without end.
      if (do_sent_.insert(e.option).second) replies_ += negotiation(kDo, e.option);
      break;
    case Event::Kind::Do:
      if (!accepted_option(e.option)) {
        if (wont_sent_.insert(e.option).second) replies_ += negotiation(kWont, e.option);
        break;
      }
      if (e.option == kOptionComPort) agreed_ = true;
      // The opening already offered the Com Port option.
      if (e.option != kOptionComPort && will_sent_.insert(e.option).second) replies_ += negotiation(kWill, e.option);
      break;
    case Event::Kind::Wont:
    case Event::Kind::Dont:
      // Once agreed_ is set, a later WONT or DONT changes nothing here. In the other order both
      // flags end up true, since an acceptance does not clear refused_.
      if (e.option == kOptionComPort && !agreed_) refused_ = true;
      break;
    case Event::Kind::Subnegotiation:
      if (e.option == kOptionComPort) on_com_port(e.bytes);
      break;
    case Event::Kind::Command:
      break;
  }
}

void Rfc2217ClientProtocol::on_com_port(std::string_view payload) {
  // Set before the payload is looked at, so even an empty subnegotiation counts as agreement.
  agreed_ = true;
  if (payload.empty()) return;
  const auto code = static_cast<std::uint8_t>(payload[0]);
  const std::string_view value = payload.substr(1);
  // A modem state notification arrives as 100 + 7 = 107 followed by the state byte. It raises
  // modem_news_ even when the state equals the previous one.
  if (code == rfc2217::kServerOffset + rfc2217::kNotifyModemstate && !value.empty()) {
    modem_state_ = static_cast<std::uint8_t>(value[0]);
    modem_news_ = true;
  } else if (code == rfc2217::kServerOffset + rfc2217::kSetBaudrate && value.size() >= 4) {
    // Four bytes big-endian; an old-style one-byte code is taken as no news.
    reported_baud_ = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[0])) << 24) |
                     (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[1])) << 16) |
                     (static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[2])) << 8) |
                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[3]));
  }
  // Every other answer (data size, parity, stop size, mask echoes, line
  // state) needs nothing from the client.
}

std::string Rfc2217ClientProtocol::take_replies() {
  std::string out;
  // The swap leaves replies_ empty, so each answer is handed out once.
  out.swap(replies_);
  return out;
}

bool Rfc2217ClientProtocol::take_modem_state_news() {
  // Reading clears the flag; several notifications between two calls show up as a single true.
  const bool news = modem_news_;
  modem_news_ = false;
  return news;
}

}  // namespace kv::platform
