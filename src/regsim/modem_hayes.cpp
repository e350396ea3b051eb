#include "regsim/modem_hayes.h"

#include <cctype>

namespace kv::regsim {
namespace {

// What a reset sets up: S7 (seconds to wait for carrier) 50.
std::map<int, int> default_registers() { return {{0, 0}, {2, 43}, {3, 13}, {4, 10}, {5, 8}, {7, 50}}; }

// Reads the digits at `i`; `fallback` when there are none.
int number_at(const std::string& s, std::size_t& i, int fallback) {
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
  int n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    n = std::min(n * 10 + (s[i] - '0'), 99999);
    ++i;
  }
  return n;
}

}  // namespace

HayesModem::HayesModem(ModemSettings settings)
    : settings_(settings), echo_(settings.echo_after_reset), s_registers_(default_registers()) {}

void HayesModem::input(std::string_view bytes, double now, int /*baud*/) {
  for (char raw : bytes) {
    if (state_ == State::Online) return;  // on line the bytes belong to the far end
    const char c = static_cast<char>(raw & 0x7F);
    if (state_ == State::Dialing) {
      if (c == '\n') continue;  // the line feed after the dial command's CR
      // Any other key typed while dialling abandons the call.
      state_ = State::Command;
      result("NO CARRIER", 3);
      continue;
    }
    if (echo_) output_.push_back(c);
    if (c == '\r') {
      const std::string line = line_;
      line_.clear();
      run_line(line, now);
    } else if (c == '\b' || c == 0x7F) {
      if (!line_.empty()) line_.pop_back();
    } else if (c != '\n' && line_.size() < 255) {
      line_.push_back(c);
    }
  }
}

void HayesModem::run_line(const std::string& line, double now) {
  std::string upper;
  for (char c : line)
    if (c != ' ') upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (upper.size() < 2 || upper[0] != 'A' || upper[1] != 'T') return;  // not a command: no answer
  const bool ok = run_commands(upper.substr(2), now);
  if (!ok)
    result("ERROR", 4);
  else if (state_ == State::Command)
    result("OK", 0);
}

bool HayesModem::run_commands(const std::string& s, double now) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    switch (c) {
      case 'Z':
        number_at(s, i, 0);
        if (resets_seen_++ < settings_.reset_errors) return false;
        echo_ = settings_.echo_after_reset;
        verbose_ = true;
        s_registers_ = default_registers();
        break;
      case 'E':
        echo_ = number_at(s, i, 0) != 0;
        break;
      case 'V':
        verbose_ = number_at(s, i, 0) != 0;
        break;
      case 'S': {
        const int reg = number_at(s, i, -1);
        if (reg < 0 || i >= s.size()) return false;
        if (s[i] == '?') {
          ++i;
          const std::string value = std::to_string(s_registers_[reg]);
          output_ += verbose_ ? "\r\n" + value + "\r\n" : value + "\r\n";
        } else if (s[i] == '=') {
          ++i;
          s_registers_[reg] = number_at(s, i, 0);
        } else {
          return false;
        }
        break;
      }
      case 'D':
        // The rest of the line is the number to dial (with T or P, commas...).
        state_ = State::Dialing;
        dial_fails_ = settings_.no_carrier;
        dial_ends_at_ = now + (dial_fails_ ? s_registers_[7] : settings_.dial_seconds);
        return true;
      case 'H':
        number_at(s, i, 0);
        break;
      case '&':
      case '\\':
        if (i >= s.size()) return false;
        ++i;
        number_at(s, i, 0);
        break;
      case 'Q':
      case 'T':
      case 'P':
      case 'X':
      case 'L':
      case 'M':
      case 'I':
      case 'N':
      case 'W':
      case 'Y':
      case 'B':
      case 'C':
      case 'F':
        number_at(s, i, 0);
        break;
      default:
        return false;
    }
  }
  return true;
}

bool HayesModem::advance(double now, int baud) {
  if (state_ != State::Dialing || now < dial_ends_at_) return false;
  if (dial_fails_) {
    state_ = State::Command;
    result("NO CARRIER", 3);
    return false;
  }
  state_ = State::Online;
  if (baud == 1200)
    result("CONNECT 1200", 5);
  else if (baud == 2400)
    result("CONNECT 2400", 10);
  else
    result(("CONNECT " + std::to_string(baud)).c_str(), 1);
  return true;
}

void HayesModem::carrier_lost() {
  if (state_ == State::Command) return;
  state_ = State::Command;
  line_.clear();
  result("NO CARRIER", 3);
}

void HayesModem::result(const char* words, int number) {
  if (verbose_)
    output_ += std::string("\r\n") + words + "\r\n";
  else
    output_ += std::to_string(number) + "\r";
}

std::string HayesModem::take_output() {
  std::string out;
  out.swap(output_);
  return out;
}

}  // namespace kv::regsim
