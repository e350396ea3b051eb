// The client side of the Com Port Control option (RFC 2217), without the
// socket: what to send on connecting, the line settings, and what the
// server's bytes mean (data, option negotiation, modem state).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/serial/telnet.h"

namespace kv::platform {

class Rfc2217ClientProtocol {
 public:
  // IAC WILL COM-PORT-OPTION: the client offers the option (some servers
  // send their first modem state only once this has come).
  std::string opening() const;
  // SET-BAUDRATE, SET-DATASIZE 7, SET-PARITY even, SET-STOPSIZE 1 and
  // SET-MODEMSTATE-MASK 0xFF (every line and change bit, so carrier changes
  // are notified). No reply is awaited for any of them.
  std::string line_settings(int baud) const;
  // SET-BAUDRATE alone (the speed fall-back).
  std::string baud_setting(int baud) const;
  // Line data as it goes on the wire (255 doubled).
  std::string data(std::string_view bytes) const { return telnet::escape(bytes); }

  // Takes bytes from the server, in whatever pieces they came.
  void receive(std::string_view wire);
  // Replies to the server's negotiation, to be sent now.
  std::string take_replies();
  // Line data received so far and not yet taken.
  std::string& received() { return received_; }

  // The server accepted the option (DO or WILL, or it sent a Com Port
  // subnegotiation).
  bool agreed() const { return agreed_; }
  // The server turned the option down before accepting it.
  bool refused() const { return refused_; }
  bool modem_state_seen() const { return modem_state_.has_value(); }
  // Bit 0x80 of the last NOTIFY-MODEMSTATE; absent until the first one.
  bool carrier() const { return modem_state_ && (*modem_state_ & 0x80) != 0; }
  // True once since the last call when a modem state notification came.
  bool take_modem_state_news();
  // The speed of the server's last SET-BAUDRATE reply, when it gave four bytes.
  std::optional<std::uint32_t> reported_baud() const { return reported_baud_; }

 private:
  void on_event(const telnet::Event& e);
  void on_com_port(std::string_view payload);

  telnet::Parser parser_;
  std::string received_;
  std::string replies_;
  std::set<std::uint8_t> will_sent_;
  std::set<std::uint8_t> do_sent_;
  std::set<std::uint8_t> dont_sent_;
  std::set<std::uint8_t> wont_sent_;
  bool agreed_ = false;
  bool refused_ = false;
  std::optional<std::uint8_t> modem_state_;
  bool modem_news_ = false;
  std::optional<std::uint32_t> reported_baud_;
};

}  // namespace kv::platform
