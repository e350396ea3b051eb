/*
 * Builds the lines sent to the register and checks and takes apart the lines received. Both
 * directions share message_checksum: framed appends it, and valid_reply recomputes it over
 * everything but the last two characters. The data extractors cut by position alone, so
 * sound_reply is the check to make before their result is used.
 */
#include "wire/framing.h"

#include <cstdint>

#include "base/numeric.h"

namespace kv::wire {

int hex_value(std::string_view text) {
  std::uint32_t value = 0;
  int digits = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      break;
    // Unsigned shifting lets a long run of digits push its high bits out without undefined
    // behaviour.
    value = (value << 4) | static_cast<std::uint32_t>(d);
    ++digits;
  }
  if (digits == 0) return 0;
  // The 16-bit casts bring in the sign: "FFF1" is 65521, which becomes -15.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string message_checksum(std::string_view body) {
  unsigned sum = 0;
  // Unsigned characters make bytes above 127 add as 128-255 instead of negative values.
  for (unsigned char c : body) sum += c;
  return hex_digits(static_cast<int>(sum & 0xFF), 2);
}

std::string framed(std::string_view body) {
  std::string line(body);
  line += message_checksum(body);
  line += '\r';
  return line;
}

std::string hex_digits(int value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // As unsigned, a negative value shifts in zeros from the left. Digits are filled from the right,
  // so 300 in two digits is "2C".
  auto bits = static_cast<std::uint32_t>(value);
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHex[bits & 0xF];
    bits >>= 4;
  }
  return text;
}

std::string logon_body(const std::string& access_code) { return "S000" + access_code; }

std::string header_request_body(int table) { return "E000340E" + hex_digits(table, 2) + "20202020202020"; }

std::string table_request_body(int table, int start, int length) {
  return "E0003431" + hex_digits(table, 2) + hex_digits(start, 4) + hex_digits(length, 4) + "202020";
}

std::string end_of_day_body() { return "E0005B202020202020202020"; }

bool valid_reply(std::string_view line) {
  // Three characters leave at least one for the body, as in "H48". The comparison is exact, so a
  // lower-case checksum fails.
  if (line.size() < 3) return false;
  return line.substr(line.size() - 2) == message_checksum(line.substr(0, line.size() - 2));
}

char reply_type(std::string_view line) { return line.empty() ? '\0' : line[0]; }

int sequence_number(std::string_view line) {
  if (line.size() < 2) return 0;
  return static_cast<int>(val(line.substr(1, 2)));
}

namespace {
// The characters between the first `head` and the last 2, empty when the line
// is too short to have any.
std::string between(std::string_view line, std::size_t head) {
  // Without this test the unsigned length below would wrap around on a short line.
  if (line.size() < head + 2) return {};
  return std::string(line.substr(head, line.size() - head - 2));
}
}  // namespace

std::string first_block_data(std::string_view line) { return between(line, 28); }
std::string continuation_block_data(std::string_view line) { return between(line, 4); }

std::string header_data(std::string_view line) {
  // Unlike the block data, the result runs to the end of the line, last two characters included.
  if (line.size() <= 28) return {};
  return std::string(line.substr(28));
}

bool table_data(std::string_view data) {
  // Two digits make one byte, so an odd length is refused; empty data passes.
  if (data.size() % 2 != 0) return false;
  for (char c : data) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

bool sound_reply(std::string_view line) {
  if (!valid_reply(line)) return false;
  switch (reply_type(line)) {
    case 'A':
      return table_data(first_block_data(line));
    case 'B':
      return table_data(continuation_block_data(line));
    // Other reply types need only the right checksum.
    default:
      return true;
  }
}

}  // namespace kv::wire
