/*
 * Splits received bytes into lines ended by a carriage return, answers them from the configured
 * tables and gathers the answers until take_output collects them. A line must pass the checksum
 * test and, unless it is a logon itself, follow an accepted logon. A table request cuts the
 * content into chunks kept in transfer_; an acknowledgement moves to the next chunk, and send_end
 * closes the table after the last. Scripted faults are looked up and used up by strike while a
 * reply is being built. The clock moves only in tick, which also sends the junk lines and releases
 * held answers.
 */
#include "regsim/register_peer.h"

#include <utility>

#include "wire/framing.h"

namespace kv::regsim {
namespace {

using wire::hex_digits;
using wire::message_checksum;

constexpr int kDefaultBlockBytes = 120;
constexpr const char* kJunkLine = "JUNK ON THE LINE";
// Real seconds between two junk lines, and of quiet before the answer that
// ends the junk: long enough for the poller to read each as a line of its
// own, short against its 3-second character time-out.
constexpr double kJunkPause = 0.5;

std::string two_digits(int n) {
  // The second remainder brings negative numbers into 0-99 (-1 gives "99"), and 100 gives "00", so
  // block sequence numbers wrap after 99.
  const int v = ((n % 100) + 100) % 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// The 25 characters between a first data block's sequence number and its
// data; the poller does not read them.
std::string block_header(int table, int start, int length) {
  std::string header = "31" + wire::hex_digits(table, 2) + wire::hex_digits(start, 4) + wire::hex_digits(length, 4);
  header.resize(25, '0');
  return header;
}

// Header data: positions 3-4 table, 5-8 record count, 9-10 and 11-12 group
// sizes, 13-14 the unused value, 17-18 record length, 19-22 byte count.
std::string header_data(const RegisterTable& t) {
  // The literal "00" fills positions 15-16 and so keeps the record length at 17-18.
  return "0E" + wire::hex_digits(t.number, 2) + wire::hex_digits(t.record_count, 4) + wire::hex_digits(t.group1, 2) +
         wire::hex_digits(t.group2, 2) + wire::hex_digits(t.header_value5, 2) + "00" +
         wire::hex_digits(t.record_length, 2) + wire::hex_digits(t.byte_count(), 4);
}

}  // namespace

std::string register_line(std::string_view body) { return wire::framed(body); }

RegisterPeer::RegisterPeer(RegisterSettings settings) : settings_(std::move(settings)) {
  // start_table steps through the content by this size, so a step of zero would never reach the
  // end.
  if (settings_.block_bytes <= 0) settings_.block_bytes = kDefaultBlockBytes;
}

void RegisterPeer::event(const std::string& text) {
  if (settings_.on_event) settings_.on_event(text);
}

Fault* RegisterPeer::strike(FaultKind kind, int table, int block) {
  // The first matching fault with strikes left wins; one that is used up is passed over, so a
  // later setting for the same block can still strike.
  for (Fault& f : settings_.faults) {
    if (f.kind != kind || !f.matches(table) || f.times <= 0) continue;
    // Whole-table faults are looked up with block 0, which skips this test. Repeats count as
    // sends: with times 2, a block's first send and first repeat are struck, the third is not.
    if (block != 0 && f.block != block) continue;
    --f.times;
    return &f;
  }
  return nullptr;
}

void RegisterPeer::connected(int baud) {
  // Fault strikes and end_of_days_ are not reset here, so strikes used up on one call stay used up
  // on the next call to this object.
  baud_ = baud;
  input_.clear();
  output_.clear();
  logged_on_ = false;
  babbling_ = false;
  held_.clear();
  transfer_.reset();
}

void RegisterPeer::received(std::string_view bytes, int baud) {
  baud_ = baud;
  for (char c : bytes) {
    // Clears the top bit, so a character sent with a parity bit still matches: 0xC8 becomes 0x48,
    // 'H'.
    c = static_cast<char>(c & 0x7F);
    if (c == '\n') continue;
    if (c != '\r') {
      input_ += c;
      continue;
    }
    std::string line;
    // Empties input_ before the line is handled; characters after the last CR stay there until a
    // later call completes them.
    line.swap(input_);
    handle(line);
  }
}

std::string RegisterPeer::take_output() {
  std::string out;
  out.swap(output_);
  return out;
}

void RegisterPeer::tick(double now_seconds) {
  now_ = now_seconds;
  // Junk keeps coming as fast as the line carries it.
  if (babbling_ && now_ >= babble_next_ && output_.empty()) {
    output_ += register_line(kJunkLine);
    // now_ counts line seconds, so the real pause is multiplied by line_scale. At ten bits a
    // character, the 19 characters of the framed junk line take about 0.08 seconds at 2400 baud.
    babble_next_ = now_ + static_cast<double>(output_.size()) * 10.0 / baud_ + kJunkPause * settings_.line_scale;
  }
  if (!held_.empty() && now_ >= quiet_until_) output_ += std::exchange(held_, std::string());
}

// While the line is still quiet the answer goes to held_. Since now_ moves only in tick, which
// releases held_ in the same call, a later answer cannot overtake a held one.
void RegisterPeer::reply(std::string body, bool corrupt) {
  std::string sum = wire::message_checksum(body);
  // Adding one modulo 256 gives a sum that differs from the right one yet is still two hex digits:
  // FF becomes 00.
  if (corrupt) sum = wire::hex_digits((wire::hex_value(sum) + 1) & 0xFF, 2);
  (now_ < quiet_until_ ? held_ : output_) += body + sum + "\r";
}

void RegisterPeer::handle(const std::string& line) {
  // This comes before the checksum test, so even a damaged line from the poller ends the junk.
  if (babbling_) {
    // The answer waits until the junk still on its way has gone, so that
    // the poller reads it as a line of its own.
    babbling_ = false;
    quiet_until_ = now_ + kJunkPause * settings_.line_scale;
  }
  if (!wire::valid_reply(line)) {
    event("message with a bad checksum ignored");
    return;
  }
  const std::string body = line.substr(0, line.size() - 2);
  const char type = body[0];
  if (type == 'S') {
    if (body == "S000" + settings_.access_code) {
      logged_on_ = true;
      event("logon accepted");
      reply("T0001");
    } else {
      event("logon refused: wrong access code");
      reply("P00ACCESS DENIED");
    }
    return;
  }
  // Before a logon is accepted, other messages get no answer at all, not even an error reply.
  if (!logged_on_) return;
  switch (type) {
    case 'C':
      transfer_.reset();
      if (Fault* junk = strike(FaultKind::EnquiryJunk, -1)) {
        for (int i = 0; i < junk->lines; ++i) reply("P00BUSY");
      } else {
        reply("H");
      }
      break;
    case 'H':
      acknowledged();
      break;
    case 'I':
      if (transfer_) {
        if (transfer_->ended)
          send_end();
        else
          send_current_block();
      }
      break;
    case 'G':
      reply("H");
      break;
    case 'Q':
      logged_on_ = false;
      transfer_.reset();
      event("quit");
      break;
    case 'E':
      handle_request(body);
      break;
    default:
      event("unknown message " + body);
      break;
  }
}

void RegisterPeer::handle_request(const std::string& body) {
  // The exact length guarantees that the fixed positions cut out below lie inside the body.
  if (body.size() != 24) {
    reply("P00BAD REQUEST");
    return;
  }
  const int table = wire::hex_value(body.substr(8, 2));
  if (body.compare(0, 8, "E000340E") == 0) {
    start_header(table);
  } else if (body.compare(0, 8, "E0003431") == 0) {
    const int start = wire::hex_value(body.substr(10, 4));
    const int length = wire::hex_value(body.substr(14, 4));
    start_table(table, start, length);
  } else if (body.compare(0, 6, "E0005B") == 0) {
    ++end_of_days_;
    event("end-of-day performed");
    reply("H");
  } else {
    reply("P00BAD REQUEST");
  }
}

void RegisterPeer::start_header(int table) {
  transfer_.reset();
  const auto found = settings_.tables.find(table);
  if (found == settings_.tables.end()) {
    reply("P01NO TABLE " + two_digits(table));
    return;
  }
  Transfer t;
  t.table = table;
  // A header transfer has no chunks, so its acknowledgement is answered with the end reply
  // numbered 01.
  t.header = true;
  transfer_ = t;
  reply("A01" + block_header(table, 0, 0) + header_data(found->second),
        strike(FaultKind::CorruptHeader, table) != nullptr);
}

void RegisterPeer::start_table(int table, int start, int length) {
  // Dropped before the lookup, so after a refused request a stray acknowledgement finds no
  // transfer and gets no answer.
  transfer_.reset();
  const auto found = settings_.tables.find(table);
  if (found == settings_.tables.end()) {
    event("table " + std::to_string(table) + " requested: no such table");
    reply("P01NO TABLE " + two_digits(table));
    return;
  }
  if (strike(FaultKind::ErrorBlock, table)) {
    event("table " + std::to_string(table) + " requested: error block");
    reply("P01TABLE BUSY");
    return;
  }
  const std::string& hex = found->second.hex;
  // Start and length count bytes, the stored text two digits a byte: start 10 and length 20 take
  // characters 20 to 59. A start past the end gives empty content, and a length past the end is
  // cut short.
  const std::size_t from = static_cast<std::size_t>(start) * 2;
  const std::size_t count = length > 0 ? static_cast<std::size_t>(length) * 2 : 0;
  const std::string content = from < hex.size() ? hex.substr(from, count) : std::string();

  Transfer t;
  t.table = table;
  const std::size_t chunk = static_cast<std::size_t>(settings_.block_bytes) * 2;
  // With 120-byte blocks, 300 bytes become chunks of 240, 240 and 120 digits.
  for (std::size_t at = 0; at < content.size(); at += chunk) t.chunks.push_back(content.substr(at, chunk));
  // Read directly, not through strike, so this fault is not used up and holds for later requests
  // too.
  for (const Fault& f : settings_.faults) {
    if (f.kind == FaultKind::NoEnd && f.matches(table)) t.endless = true;
  }
  event("table " + std::to_string(table) + " requested: " + std::to_string(length) + " bytes in " +
        std::to_string(t.chunks.size()) + " blocks");
  transfer_ = t;
  if (transfer_->chunks.empty() && !transfer_->endless) {
    send_end();
  } else {
    // send_current_block needs a chunk to index, so an endless table without content starts with
    // one block of zeros.
    if (transfer_->chunks.empty()) transfer_->chunks.push_back(std::string(chunk, '0'));
    send_current_block();
  }
}

void RegisterPeer::send_current_block() {
  Transfer& t = *transfer_;
  const int block = static_cast<int>(t.current) + 1;
  // Tested first: a block that is not sent leaves the strikes of the other faults untouched.
  if (strike(FaultKind::Silence, t.table, block)) {
    event("table " + std::to_string(t.table) + " block " + std::to_string(block) + " not sent");
    return;
  }
  int sequence = block;
  if (strike(FaultKind::Sequence, t.table, block)) sequence = block + 1;
  const bool babble = strike(FaultKind::Babble, t.table, block) != nullptr;
  // A garbled block is already corrupt, so the short circuit saves the strike of a separate
  // corrupt fault.
  const bool corrupt = babble || strike(FaultKind::Corrupt, t.table, block) != nullptr;
  const std::string& data = t.chunks[t.current];
  if (t.current == 0) {
    reply("A" + two_digits(sequence) + block_header(t.table, 0, static_cast<int>(data.size() / 2)) + data, corrupt);
  } else {
    reply("B" + two_digits(sequence) + "0" + data, corrupt);
  }
  if (babble) {
    babbling_ = true;
    // The junk starts once the garbled block is out and a pause has passed.
    const double block_time = static_cast<double>(data.size() + 31) * 10.0 / baud_;
    babble_next_ = now_ + block_time + kJunkPause * settings_.line_scale;
  }
}

void RegisterPeer::acknowledged() {
  if (!transfer_) return;
  Transfer& t = *transfer_;
  if (t.header) {
    send_end();
    return;
  }
  // The acknowledgement of the end reply itself needs no answer.
  if (t.ended) return;
  ++t.current;
  if (t.current >= t.chunks.size()) {
    if (t.endless) {
      t.chunks.push_back(std::string(static_cast<std::size_t>(settings_.block_bytes) * 2, '0'));
    } else {
      event("table " + std::to_string(t.table) + " sent in " + std::to_string(t.chunks.size()) + " blocks");
      send_end();
      return;
    }
  }
  send_current_block();
}

void RegisterPeer::send_end() {
  Transfer& t = *transfer_;
  t.ended = true;
  // The end reply takes the number after the last block: three blocks end with D04.
  reply("D" + two_digits(static_cast<int>(t.chunks.size()) + 1));
  // A finished table stays in transfer_ so that its end reply can be sent again on request; a
  // header does not.
  if (t.header) transfer_.reset();
}

}  // namespace kv::regsim
