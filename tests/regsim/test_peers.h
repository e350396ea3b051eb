// Small registers for the line tests: they record what reached them and
// answer by a simple rule, so a test sees exactly what the line did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "regsim/line_peer.h"

namespace kv::regsim::testing {

// Answers every CR-ended line it receives with `prefix` + the line + CR;
// `greeting` is sent on connecting. Hangs up when `hang_up` is set.
class AnsweringPeer : public LinePeer {
 public:
  explicit AnsweringPeer(std::string prefix = "T", std::string greeting = "")
      : prefix_(std::move(prefix)), greeting_(std::move(greeting)) {}
  void connected(int baud) override {
    connected_at_baud.push_back(baud);
    out_ += greeting_;
  }
  void received(std::string_view bytes, int baud) override {
    received_bytes += bytes;
    bauds_seen.push_back(baud);
    for (char c : bytes) {
      if (c == '\r') {
        out_ += prefix_ + partial_ + "\r";
        partial_.clear();
      } else {
        partial_.push_back(c);
      }
    }
  }
  std::string take_output() override {
    std::string out;
    out.swap(out_);
    return out;
  }
  bool wants_hang_up() override { return hang_up; }
  void tick(double now) override { ticks.push_back(now); }
  // Sends `bytes` at the next look.
  void say(const std::string& bytes) { out_ += bytes; }

  std::vector<int> connected_at_baud;
  std::string received_bytes;
  std::vector<int> bauds_seen;
  std::vector<double> ticks;
  bool hang_up = false;

 private:
  std::string prefix_, greeting_;
  std::string partial_;
  std::string out_;
};

}  // namespace kv::regsim::testing
