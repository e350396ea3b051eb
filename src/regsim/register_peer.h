// The simulated NCR 2160 register at the far end of the line: it answers
// the poller's logon (checking the access code), enquiries, header and table
// requests (in data blocks that wait for an acknowledge, sent again after a
// negative acknowledge), the end-of-day request and the quit, from a set of
// register tables, and plays the scripted faults.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regsim/line_peer.h"
#include "regsim/register_faults.h"
#include "regsim/register_tables.h"

namespace kv::regsim {

struct RegisterSettings {
  RegisterTables tables;
  std::string access_code = "4817302651";
  int block_bytes = 120;  // table bytes per data block
  double line_scale = 1;  // line seconds per real second (the simulator's --scale)
  std::vector<Fault> faults;
  // What the register did, one line each ("logon accepted", "table 16 sent
  // in 3 blocks", "end-of-day performed", ...); never the access code.
  std::function<void(const std::string&)> on_event;
};

class RegisterPeer : public LinePeer {
 public:
  explicit RegisterPeer(RegisterSettings settings);

  void connected(int baud) override;
  void received(std::string_view bytes, int baud) override;
  std::string take_output() override;
  // The line side plays the carrier faults.
  bool wants_hang_up() override { return false; }
  void tick(double now_seconds) override;

  bool logged_on() const { return logged_on_; }
  int end_of_days() const { return end_of_days_; }

 private:
  struct Transfer {
    int table = 0;
    bool header = false;
    std::vector<std::string> chunks;  // data of each block
    std::size_t current = 0;          // block being sent (0-based)
    bool ended = false;               // the end reply went out
    bool endless = false;             // no-end fault
    int times_sent = 0;               // sends of the current block
  };

  void handle(const std::string& line);
  void handle_request(const std::string& body);
  void start_header(int table);
  void start_table(int table, int start, int length);
  void send_current_block();
  void acknowledged();
  void send_end();
  void reply(std::string body, bool corrupt = false);
  void event(const std::string& text);
  // The fault of this kind for the table and block, with strikes left; it is
  // used up by one strike.
  Fault* strike(FaultKind kind, int table, int block = 0);

  RegisterSettings settings_;
  std::string input_;
  std::string output_;
  int baud_ = 2400;
  bool logged_on_ = false;
  bool babbling_ = false;
  double babble_next_ = 0;
  std::string held_;  // answers kept back while the line clears
  double quiet_until_ = 0;
  double now_ = 0;
  int end_of_days_ = 0;
  std::optional<Transfer> transfer_;
};

// A data line as the register frames it: body, checksum, CR.
std::string register_line(std::string_view body);

}  // namespace kv::regsim
