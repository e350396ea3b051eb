// The server side of the Com Port Control option (RFC 2217) for one
// connection, without the socket: negotiation, the client's line settings
// and the modem state reports.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/telnet.h"

namespace kv::regsim {

class Rfc2217ServerSession {
 public:
  // What the client's bytes asked for, in the order they came.
  struct Input {
    enum class Kind { Data, Baud } kind = Kind::Data;
    std::string data;  // Data: line bytes, unescaped
    int baud = 0;      // Baud: the speed the port is set to now
  };

  // Sent on accepting: the server asks for the option (DO COM-PORT-OPTION).
  std::string greeting();
  void receive(std::string_view wire, std::vector<Input>& out);
  // Line bytes to the client (255 doubled).
  void send_data(std::string_view bytes) { output_ += platform::telnet::escape(bytes); }
  // The carrier as the line has it now; reported when it changes, once the
  // client has taken the option.
  void set_carrier(bool on);
  // Everything to send to the client now.
  std::string take_output();

  bool agreed() const { return agreed_; }
  int baud() const { return baud_; }
  int data_size() const { return data_size_; }
  int parity() const { return parity_; }
  int stop_size() const { return stop_size_; }

 private:
  void on_event(const platform::telnet::Event& e, std::vector<Input>& out);
  void on_com_port(std::string_view payload, std::vector<Input>& out);
  void agree();
  void notify_modem_state();
  void reply(std::uint8_t code, std::string_view value);

  platform::telnet::Parser parser_;
  std::string output_;
  std::set<std::uint8_t> will_sent_, do_sent_;
  bool agreed_ = false;
  bool carrier_ = false;
  bool reported_carrier_ = false;
  bool reported_once_ = false;
  std::uint8_t modem_mask_ = 0xFF;
  int baud_ = 2400;
  int data_size_ = 7;
  int parity_ = 3;  // even
  int stop_size_ = 1;
};

}  // namespace kv::regsim
