// Code page 437: the glyph of every byte as UTF-8 (0x00 shows as a space,
// 0x01-0x1F and 0x7F as the PC's glyphs, 0xFF as a no-break space).
#include "platform/console/cp437.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/console/screen.h"

namespace kv::platform {
namespace {

constexpr std::array<const char*, 256> kGlyphs = {
    " ", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",       // 00
    "►", "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",       // 10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",       // 20
    "0", "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",       // 30
    "@", "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",       // 40
    "P", "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",       // 50
    "`", "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",       // 60
    "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",       // 70
    "Ç", "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",       // 80
    "É", "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",       // 90
    "á", "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",       // A0
    "░", "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",       // B0
    "└", "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",       // C0
    "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",       // D0
    "α", "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",       // E0
    "≡", "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\u00A0",  // F0
};

}  // namespace

std::string_view cp437_to_utf8(std::uint8_t ch) { return kGlyphs[ch]; }

namespace {

// Whether none of the eight bytes of `word` is below 0x20, 0x7F or above it:
// the bit-parallel tests for a byte below a value and for a zero byte.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
bool printable_ascii_word(std::uint64_t word) {
  const std::uint64_t below_space = (word - 0x20 * kOnes) & ~word & kHighBits;
  const std::uint64_t del = word ^ (0x7F * kOnes);
  const std::uint64_t is_del = (del - kOnes) & ~del & kHighBits;
  return ((word & kHighBits) | below_space | is_del) == 0;
}

bool printable_ascii_byte(char c) {
  const auto ch = static_cast<std::uint8_t>(c);
  return ch >= 0x20 && ch < 0x7F;
}

// Most prints are printable ASCII through and through: eight bytes at a
// time, the last eight read again where the text is not a multiple of them.
bool printable_ascii(std::string_view bytes) {
  const std::size_t n = bytes.size();
  if (n < 8) {
    for (char c : bytes)
      if (!printable_ascii_byte(c)) return false;
    return true;
  }
  std::uint64_t word;
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    std::memcpy(&word, bytes.data() + at, 8);
    if (!printable_ascii_word(word)) return false;
  }
  std::memcpy(&word, bytes.data() + n - 8, 8);
  return printable_ascii_word(word);
}

}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view bytes) {
  if (printable_ascii(bytes)) {
    out.append(bytes);
    return;
  }
  // Printable ASCII (0x20-0x7E) is its own glyph: copied in runs.
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(bytes[i]);
    if (ch >= 0x20 && ch < 0x7F) continue;
    out.append(bytes.substr(run, i - run));
    out.append(kGlyphs[ch]);
    run = i + 1;
  }
  out.append(bytes.substr(run));
}

std::string cp437_text_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_cp437_as_utf8(out, bytes);
  return out;
}

std::optional<std::uint8_t> utf8_to_cp437(std::string_view glyph) {
  static const auto* kByGlyph = [] {
    auto* map = new std::unordered_map<std::string_view, std::uint8_t>;
    // From 0x01 on, so that a space is 0x20, not 0x00.
    for (int i = 255; i >= 1; --i) (*map)[kGlyphs[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
    return map;
  }();
  auto it = kByGlyph->find(glyph);
  if (it == kByGlyph->end()) return std::nullopt;
  return it->second;
}

}  // namespace kv::platform
