/*
 * Turns the bytes a Telnet client sends into a list of inputs for the line, and gathers the bytes
 * that go back to it. receive() runs the wire through the parser, and on_event() makes each event
 * line data, an answer to a negotiation or a com port command. Everything to be sent collects in
 * output_ until take_output() empties it. Modem state reports wait until agreed_ is set by the
 * client's WILL or DO for the com port option. Data and speed changes share one list, so the
 * caller can apply them in the order they came.
 */
#include "regsim/rfc2217_server_session.h"

#include "platform/serial/rfc2217_codes.h"

namespace kv::regsim {
namespace {

using namespace platform::telnet;
namespace codes = platform::rfc2217;

bool accepted_option(std::uint8_t option) {
  return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort;
}

// Reads up to four bytes, highest first: 00 00 25 80 gives 0x2580, which is 9600.
std::uint32_t big_endian(std::string_view v) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4 && i < v.size(); ++i) n = (n << 8) | static_cast<std::uint8_t>(v[i]);
  return n;
}

}  // namespace

std::string Rfc2217ServerSession::greeting() {
  // Noting the DO here keeps the client's WILL from drawing a second DO in on_event().
  do_sent_.insert(kOptionComPort);
  return negotiation(kDo, kOptionComPort);
}

void Rfc2217ServerSession::receive(std::string_view wire, std::vector<Input>& out) {
  std::vector<Event> events;
  parser_.feed(wire, events);
  for (const Event& e : events) on_event(e, out);
}

void Rfc2217ServerSession::on_event(const Event& e, std::vector<Input>& out) {
  switch (e.kind) {
    case Event::Kind::Data:
      // Data events in a row join into one entry. A speed change between them starts a new entry,
      // so the bytes before it and after it stay apart.
      if (!out.empty() && out.back().kind == Input::Kind::Data)
        out.back().data += e.bytes;
      else
        out.push_back(Input{Input::Kind::Data, e.bytes, 0});
      break;
    case Event::Kind::Will:
      if (!accepted_option(e.option)) {
        output_ += negotiation(kDont, e.option);
        break;
      }
      // insert() succeeds once per option, so a repeated WILL draws no further DO and the two
      // sides cannot answer each other without end.
      if (do_sent_.insert(e.option).second) output_ += negotiation(kDo, e.option);
      if (e.option == kOptionComPort) agree();
      break;
    case Event::Kind::Do:
      if (!accepted_option(e.option)) {
        output_ += negotiation(kWont, e.option);
        break;
      }
      // The other direction has its own set, since each side's use of an option is negotiated
      // separately.
      if (will_sent_.insert(e.option).second) output_ += negotiation(kWill, e.option);
      if (e.option == kOptionComPort) agree();
      break;
    case Event::Kind::Subnegotiation:
      if (e.option == kOptionComPort) on_com_port(e.bytes, out);
      break;
    case Event::Kind::Wont:
    case Event::Kind::Dont:
    case Event::Kind::Command:
      break;
  }
}

void Rfc2217ServerSession::agree() {
  // A client may send both WILL and DO; only the first of them causes a report.
  if (agreed_) return;
  agreed_ = true;
  notify_modem_state();  // the client learns the carrier at once
}

void Rfc2217ServerSession::reply(std::uint8_t code, std::string_view value) {
  std::string payload(1, static_cast<char>(code + codes::kServerOffset));
  payload += value;
  output_ += subnegotiation(kOptionComPort, payload);
}

void Rfc2217ServerSession::on_com_port(std::string_view payload, std::vector<Input>& out) {
  if (payload.empty()) return;
  const auto code = static_cast<std::uint8_t>(payload[0]);
  const std::string_view value = payload.substr(1);
  // A one-byte setting; 0 (or nothing) only asks for the current value.
  auto byte_value = [&] { return value.empty() ? 0 : static_cast<int>(static_cast<std::uint8_t>(value[0])); };
  switch (code) {
    case codes::kSetBaudrate: {
      // A value shorter than four bytes is treated as a question too.
      const std::uint32_t asked = value.size() >= 4 ? big_endian(value) : 0;
      if (asked > 0 && asked <= 1000000) {  // 0 only asks
        baud_ = static_cast<int>(asked);
        out.push_back(Input{Input::Kind::Baud, {}, baud_});
      }
      // The reply carries the speed in force, not the one asked for: 2400 goes out as 00 00 09 60,
      // also after a request that was out of range.
      const auto b = static_cast<std::uint32_t>(baud_);
      reply(code, std::string{static_cast<char>(b >> 24), static_cast<char>(b >> 16), static_cast<char>(b >> 8),
                              static_cast<char>(b)});
      break;
    }
    case codes::kSetDatasize:
      // A value outside the range, 0 included, leaves the setting alone, and the reply then tells
      // the client what is kept. Parity and stop size below work the same way.
      if (const int v = byte_value(); v >= 5 && v <= 8) data_size_ = v;
      reply(code, std::string(1, static_cast<char>(data_size_)));
      break;
    case codes::kSetParity:
      if (const int v = byte_value(); v >= 1 && v <= 5) parity_ = v;
      reply(code, std::string(1, static_cast<char>(parity_)));
      break;
    case codes::kSetStopsize:
      if (const int v = byte_value(); v >= 1 && v <= 3) stop_size_ = v;
      reply(code, std::string(1, static_cast<char>(stop_size_)));
      break;
    case codes::kSetControl:
      reply(code, value.substr(0, 1));  // flow control, DTR, RTS, break: taken as set
      break;
    case codes::kSetModemstateMask:
      if (!value.empty()) modem_mask_ = static_cast<std::uint8_t>(value[0]);
      reply(code, std::string(1, static_cast<char>(modem_mask_)));
      break;
    case codes::kSetLinestateMask:
    case codes::kPurgeData:
      reply(code, value.substr(0, 1));
      break;
    case codes::kNotifyModemstate:
      // A client's empty NOTIFY-MODEMSTATE asks for the modem lines now
      // (pySerial's poll_modem waits up to its network time-out for this).
      if (agreed_) notify_modem_state();
      break;
    default:
      break;  // notifications and flow control from a client need nothing
  }
}

void Rfc2217ServerSession::set_carrier(bool on) {
  carrier_ = on;
  // The serving loop calls this on each pass, so the comparison is what keeps an unchanged carrier
  // quiet.
  if (agreed_ && (!reported_once_ || reported_carrier_ != carrier_)) notify_modem_state();
}

void Rfc2217ServerSession::notify_modem_state() {
  // A modem holds DSR and CTS; the carrier and its change bit follow the line.
  std::uint8_t state = codes::kModemDsr | codes::kModemCts;
  if (carrier_) state |= codes::kModemCarrier;
  // The first report has nothing to compare with, so a carrier that is already up counts as a
  // change. This must run before reported_carrier_ is overwritten below.
  if (reported_once_ ? reported_carrier_ != carrier_ : carrier_) state |= codes::kModemCarrierChange;
  reported_once_ = true;
  reported_carrier_ = carrier_;
  // The mask is applied last, so the carrier counts as reported even when its bits are masked out.
  reply(codes::kNotifyModemstate, std::string(1, static_cast<char>(state & modem_mask_)));
}

std::string Rfc2217ServerSession::take_output() {
  std::string out;
  // The swap leaves output_ empty, so no byte is handed out twice.
  out.swap(output_);
  return out;
}

}  // namespace kv::regsim
