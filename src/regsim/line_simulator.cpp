#include "regsim/line_simulator.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kv::regsim {
namespace {
constexpr double kTickSeconds = 0.010;  // how often the register's timers run
constexpr double kIdle = std::numeric_limits<double>::max();
}  // namespace

LineFaults line_faults(const RegsimOptions& o) {
  LineFaults f;
  f.silence = o.has_fault("silence");
  f.silent_register = o.has_fault("silent-register");
  f.no_answer_2400 = o.has_fault("no-answer-2400");
  f.drop_after_blocks = std::max(0, o.fault_number("drop-after-blocks", 0));
  if (o.has_fault("noise")) {
    const std::string text = o.fault_text("noise");
    const std::size_t colon = text.find(':');
    f.noise_seed = static_cast<unsigned>(std::strtoul(text.substr(0, colon).c_str(), nullptr, 10));
    f.noise_per_mille = colon == std::string::npos ? 10 : std::atoi(text.c_str() + colon + 1);
    f.noise_per_mille = std::clamp(f.noise_per_mille, 0, 1000);
  }
  if (o.has_fault("silence-after-blocks")) {
    const std::string text = o.fault_text("silence-after-blocks");
    const std::size_t colon = text.find(':');
    f.silence_after_blocks = std::max(1, std::atoi(text.substr(0, colon).c_str()));
    if (colon != std::string::npos) f.silence_seconds = std::max(0.0, std::atof(text.c_str() + colon + 1));
  }
  return f;
}

ModemSettings modem_settings(const RegsimOptions& o) {
  ModemSettings m;
  m.echo_after_reset = o.echo;
  m.dial_seconds = o.dial_seconds;
  m.no_carrier = o.has_fault("no-carrier");
  m.reset_errors = std::max(0, o.fault_number("reset-error", 0, 1000000));
  return m;
}

LineSimulator::LineSimulator(const RegsimOptions& options, std::unique_ptr<LinePeer> peer)
    : mode_(options.mode),
      faults_(line_faults(options)),
      modem_(modem_settings(options)),
      peer_(std::move(peer)),
      noise_(faults_.noise_seed) {}

std::string LineSimulator::through_line(std::string_view bytes, double now) {
  if (silenced(now)) return {};
  if (faults_.noise_per_mille == 0) return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    if (static_cast<int>(noise_() % 1000) >= faults_.noise_per_mille) {
      out.push_back(c);
    } else if (noise_() % 2 == 0) {
      out.push_back(static_cast<char>((c + 1 + static_cast<int>(noise_() % 127)) & 0x7F));  // any other character
    }
  }
  return out;
}

void LineSimulator::start(double now) {
  line_free_at_ = now;
  if (mode_ == LineMode::Direct) connect(now);
}

void LineSimulator::set_baud(int baud, double now) {
  if (baud <= 0) return;
  step(now);  // what was due went out at the old speed
  baud_ = baud;
}

void LineSimulator::connect(double now) {
  carrier_ = true;
  connected_ = true;
  next_tick_ = now;
  peer_->connected(baud_);
  collect(now);
}

void LineSimulator::drop_carrier() {
  if (!carrier_) return;
  carrier_ = false;
  connected_ = false;
  dropped_once_ = true;
  // What the register had not got out yet is lost with the line.
  std::string kept, kept_source;
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (pending_source_[i] != 'R') {
      kept.push_back(pending_[i]);
      kept_source.push_back(pending_source_[i]);
    }
  pending_.swap(kept);
  pending_source_.swap(kept_source);
  if (mode_ == LineMode::Modem) modem_.carrier_lost();
}

void LineSimulator::from_poller(std::string_view bytes, double now) {
  step(now);
  if (line_deaf()) return;  // at the wrong speed nothing readable arrives
  std::string seven_bit(bytes);
  for (char& c : seven_bit) c = static_cast<char>(c & 0x7F);
  if (mode_ == LineMode::Modem && !modem_.online())
    modem_.input(seven_bit, now, baud_);
  else if (connected_)
    peer_->received(through_line(seven_bit, now), baud_);
  collect(now);
}

void LineSimulator::queue(const std::string& bytes, char source, double now) {
  if (bytes.empty()) return;
  if (pending_.empty()) line_free_at_ = std::max(line_free_at_, now);
  pending_ += bytes;
  pending_source_.append(bytes.size(), source);
}

void LineSimulator::collect(double now) {
  queue(modem_.take_output(), 'M', now);
  if (connected_) {
    queue(peer_->take_output(), 'R', now);
    if (peer_->wants_hang_up()) drop_carrier();
  }
}

std::string LineSimulator::advance(double now) {
  step(now);
  std::string out;
  out.swap(ready_);
  return out;
}

void LineSimulator::step(double now) {
  if (mode_ == LineMode::Modem && modem_.advance(now, baud_)) {
    collect(now);  // CONNECT goes out before the register's first byte
    connect(now);
  }
  while (connected_ && next_tick_ <= now) {
    peer_->tick(next_tick_);
    next_tick_ += kTickSeconds;
    if (next_tick_ < now - 1.0) next_tick_ = now;  // a long pause: do not replay every tick
  }
  collect(now);

  const double each = char_seconds();
  std::size_t sent = 0;
  while (sent < pending_.size() && line_free_at_ + each <= now + 1e-12) {
    line_free_at_ += each;
    const char c = pending_[sent];
    const char source = pending_source_[sent];
    ++sent;
    bool heard = !faults_.silence && !line_deaf() && !(source == 'R' && faults_.silent_register);
    if (heard) ready_ += source == 'R' ? through_line(std::string_view(&c, 1), line_free_at_) : std::string(1, c);
    if (source != 'R') continue;
    if (at_line_start_) in_block_ = c == 'A' || c == 'B';
    at_line_start_ = c == '\r';
    if (c == '\r' && in_block_) {
      in_block_ = false;
      ++blocks_sent_;
      if (faults_.silence_after_blocks > 0 && blocks_sent_ == faults_.silence_after_blocks) {
        silent_from_ = line_free_at_;
        silent_until_ = line_free_at_ + faults_.silence_seconds;
      }
      if (faults_.drop_after_blocks > 0 && blocks_sent_ >= faults_.drop_after_blocks && !dropped_once_) {
        pending_.erase(0, sent);
        pending_source_.erase(0, sent);
        sent = 0;
        drop_carrier();
        collect(now);
      }
    }
  }
  pending_.erase(0, sent);
  pending_source_.erase(0, sent);
}

double LineSimulator::next_output() const {
  double next = kIdle;
  if (!pending_.empty()) next = line_free_at_ + char_seconds();
  const double dial = modem_.dial_ends_at();
  if (dial >= 0) next = std::min(next, dial);
  return next;
}

double LineSimulator::next_tick() const { return connected_ ? next_tick_ : kIdle; }

}  // namespace kv::regsim
