/*
 * Turns fed bytes into keys one at a time: each call of next takes bytes from the front of
 * pending_ until they make a key or run out. Terminal input goes through the escape and UTF-8
 * rules, other input only through the line end rule. An unfinished sequence stays in pending_
 * while more may come, so the caller can feed the rest and ask again.
 */
#include "platform/console/key_decoder.h"

#include "platform/console/cp437.h"

namespace kv::platform {
namespace {

using namespace std::string_literals;

// The PC scan code key of a "CSI n ~" sequence.
std::optional<std::string> tilde_key(int n) {
  // The s suffix keeps the leading zero byte, at which a plain C string would end. The F key
  // numbers have a gap at 16.
  switch (n) {
    case 1:
    case 7:
      return "\0G"s;  // home
    case 2:
      return "\0R"s;  // insert
    case 3:
      return "\0S"s;  // delete
    case 4:
    case 8:
      return "\0O"s;  // end
    case 5:
      return "\0I"s;  // page up
    case 6:
      return "\0Q"s;  // page down
    case 11:
      return "\0;"s;  // F1-F5 (older xterm, rxvt)
    case 12:
      return "\0<"s;
    case 13:
      return "\0="s;
    case 14:
      return "\0>"s;
    case 15:
      return "\0?"s;
    case 17:
      return "\0@"s;  // F6-F10
    case 18:
      return "\0A"s;
    case 19:
      return "\0B"s;
    case 20:
      return "\0C"s;
    case 21:
      return "\0D"s;
    default:
      return std::nullopt;
  }
}

// The key of a final letter (CSI or SS3).
std::optional<std::string> letter_key(char c) {
  switch (c) {
    case 'A':
      return "\0H"s;
    case 'B':
      return "\0P"s;
    case 'C':
      return "\0M"s;
    case 'D':
      return "\0K"s;
    case 'H':
      return "\0G"s;
    case 'F':
      return "\0O"s;
    case 'P':
      return "\0;"s;
    case 'Q':
      return "\0<"s;
    case 'R':
      return "\0="s;
    case 'S':
      return "\0>"s;
    default:
      return std::nullopt;
  }
}

// Bytes that can start no character (0x80-0xC1, 0xF5 and up) count as one byte, so that they are
// dropped alone and the next byte is read afresh.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string KeyDecoder::take(std::size_t n) {
  std::string out = pending_.substr(0, n);
  pending_.erase(0, n);
  return out;
}

std::optional<std::string> KeyDecoder::next(bool more_may_come) {
  return terminal_ ? next_terminal(more_may_come) : next_plain();
}

std::optional<std::string> KeyDecoder::next_plain() {
  while (!pending_.empty()) {
    char c = pending_[0];
    pending_.erase(0, 1);
    bool was_after_cr = after_cr_;
    // Kept in a member, so a CR LF split between two feeds is still one ENTER.
    after_cr_ = c == '\r';
    if (c == '\n' && was_after_cr) continue;
    if (c == '\n') return "\r";
    return std::string(1, c);
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::next_terminal(bool more_may_come) {
  while (!pending_.empty()) {
    auto lead = static_cast<unsigned char>(pending_[0]);
    if (lead == 0x7F) {
      take(1);
      return "\b";
    }
    if (lead >= 0x80) {
      std::size_t n = utf8_length(lead);
      if (pending_.size() < n) {
        if (more_may_come) return std::nullopt;
        take(pending_.size());
        continue;  // a broken character is no key
      }
      std::string glyph = take(n);
      // A glyph outside code page 437 is dropped and the next bytes are tried; "é" becomes 0x82.
      if (auto byte = utf8_to_cp437(glyph)) return std::string(1, static_cast<char>(*byte));
      continue;
    }
    if (lead != 0x1B) return take(1);
    if (pending_.size() == 1) {
      if (more_may_come) return std::nullopt;
      return take(1);
    }
    char kind = pending_[1];
    if (kind == 'O') {  // SS3: one final byte
      if (pending_.size() < 3) {
        if (more_may_come) return std::nullopt;
        // Only the ESC is taken; the "O" stays and is read as a key of its own by the next call.
        return take(1);
      }
      std::string seq = take(3);
      if (auto key = letter_key(seq[2])) return key;
      continue;
    }
    if (kind != '[') return take(1);                   // ESC followed by a key of its own
    // Tested before the general CSI form, whose scan would take the second "[" as the final byte
    // and leave the letter behind as a typed key.
    if (pending_.size() >= 3 && pending_[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
      if (pending_.size() < 4) {
        if (more_may_come) return std::nullopt;
        return take(1);
      }
      std::string seq = take(4);
      // ESC [ [ C gives ";" plus 2, which is "=", the code of F3.
      if (seq[3] >= 'A' && seq[3] <= 'E') return std::string(1, '\0') + static_cast<char>(';' + (seq[3] - 'A'));
      continue;
    }
    // CSI: parameter bytes, intermediate bytes, one final byte.
    std::size_t i = 2;
    while (i < pending_.size() && pending_[i] >= 0x20 && pending_[i] <= 0x3F) ++i;
    if (i >= pending_.size()) {
      if (more_may_come) return std::nullopt;
      return take(1);
    }
    std::string seq = take(i + 1);
    char final = seq.back();
    if (final == '~') {
      int n = 0;
      // Only the first parameter counts: ESC [ 15 ; 2 ~ reads 15 and is plain F5.
      for (std::size_t k = 2; k + 1 < seq.size() && seq[k] >= '0' && seq[k] <= '9'; ++k) n = n * 10 + (seq[k] - '0');
      if (auto key = tilde_key(n)) return key;
      continue;
    }
    // Parameters are ignored here: ESC [ 1 ; 5 A is the same up arrow as ESC [ A.
    if (auto key = letter_key(final)) return key;
    // Anything else (mouse, focus, unknown keys) is no key.
  }
  return std::nullopt;
}

}  // namespace kv::platform
