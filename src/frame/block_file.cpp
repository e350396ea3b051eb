#include "frame/block_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "frame/block_items.h"

namespace kv {
namespace {

constexpr const char* kHex = "0123456789ABCDEF";

// Takes both cases, though append_escaped writes upper case only; -1 marks any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void fail(const std::string& what) { throw BlockFileError(0, what); }

// Undoes append_escaped: a doubled backslash gives one, and \x41 gives "A". Both hex digits are
// required, so \x4 at the end of a value is an error, as is a backslash before any other
// character. Bytes outside an escape are taken as they stand.
Text unescape_text(std::string_view value) {
  if (value.find('\\') == std::string_view::npos) return Text(value);
  Text out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < value.size() && value[i + 1] == 'x' && hex_digit(value[i + 2]) >= 0 &&
               hex_digit(value[i + 3]) >= 0) {
      out += static_cast<char>(hex_digit(value[i + 2]) * 16 + hex_digit(value[i + 3]));
      i += 3;
    } else {
      fail("bad escape in text value");
    }
  }
  return out;
}

// Sign, digits with an optional point, optional exponent; nothing else.
bool is_number_text(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point will do: "2." and ".5" pass, "." and an empty text do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

Number parse_number(std::string_view s) {
  // from_chars alone would also take "inf" and "nan"; this check stops them. It also guarantees at
  // least one digit, so front() is valid here and again after the sign is removed.
  if (!is_number_text(s)) fail("not a number: " + std::string(s));
  std::string_view body = s;
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no leading "+".
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  float value = 0;
  // from_chars does not take "2." or ".5" in every library version; "0"
  // before and after the point changes nothing.
  std::string text(body);
  // With the step below, ".5" becomes "0.5" and "2.e3" becomes "2.0e3".
  if (text.front() == '.') text.insert(text.begin(), '0');
  auto point = text.find('.');
  if (point != std::string::npos && (point + 1 == text.size() || text[point + 1] == 'e' || text[point + 1] == 'E'))
    text.insert(point + 1, "0");
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond single precision, such as 1e39, ends here with ec set.
  if (ec != std::errc() || ptr != text.data() + text.size()) fail("number out of range: " + std::string(s));
  return negative ? -value : value;
}

Integer parse_integer(std::string_view s) {
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) fail("not an integer: " + std::string(s));
  long value = 0;
  for (char c : body) {
    if (c < '0' || c > '9') fail("not an integer: " + std::string(s));
    value = value * 10 + (c - '0');
    // Testing after every digit keeps a long row of digits from overflowing value. 32768 itself
    // must pass, since "-32768" is valid; without the minus sign the test after the loop refuses
    // it.
    if (value > 32768) fail("integer out of range: " + std::string(s));
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) fail("integer out of range: " + std::string(s));
  return static_cast<Integer>(value);
}

// "name[1][2]" -> indexes; false when the key is not of that table.
bool parse_index_key(std::string_view key, std::string_view name, int count, int* out) {
  // A different name or a missing "[" returns false, so the caller can try another kind of key; a
  // malformed index or text after the last "]" throws. "store_table[5][7]" with count 2 puts 5 and
  // 7 into out, which is complete only when the result is true.
  if (key.substr(0, name.size()) != name) return false;
  std::string_view rest = key.substr(name.size());
  for (int k = 0; k < count; ++k) {
    if (rest.empty() || rest.front() != '[') return false;
    auto close = rest.find(']');
    // close is the position of "]" counted from "[": 1 means empty brackets and more than 4 means
    // over three digits. An index is therefore at most 999 and cannot overflow v.
    if (close == std::string_view::npos || close == 1 || close > 4) fail("bad index in key: " + std::string(key));
    int v = 0;
    for (char c : rest.substr(1, close - 1)) {
      if (c < '0' || c > '9') fail("bad index in key: " + std::string(key));
      v = v * 10 + (c - '0');
    }
    out[k] = v;
    rest.remove_prefix(close + 1);
  }
  if (!rest.empty()) fail("unknown key: " + std::string(key));
  return true;
}

// Gives nullptr for a key of neither table, which sends the callers on to the scalar items. An
// index outside its table throws instead, because parse_index_key itself lets through anything up
// to 999.
Text* table_entry(Block& block, std::string_view key) {
  int idx[2];
  if (parse_index_key(key, "store_table", 2, idx)) {
    if (idx[0] >= kStoreRows || idx[1] >= kStoreFields) fail("table index out of range: " + std::string(key));
    return &block.store_table[idx[0]][idx[1]];
  }
  if (parse_index_key(key, "polled_flags", 1, idx)) {
    if (idx[0] >= kPolledFlags) fail("table index out of range: " + std::string(key));
    return &block.polled_flags[idx[0]];
  }
  return nullptr;
}

// The scalar items sorted by key, for lookups by binary search.
const std::vector<const BlockItem*>& items_by_key() {
  static const std::vector<const BlockItem*> sorted = [] {
    std::vector<const BlockItem*> v;
    // The pointers must lead into the block_items() vector itself, not to copies: item_slot
    // subtracts its start from them to get an item's position.
    for (const auto& item : block_items()) v.push_back(&item);
    std::sort(v.begin(), v.end(), [](const BlockItem* a, const BlockItem* b) { return a->key < b->key; });
    return v;
  }();
  return sorted;
}

const BlockItem* find_item(std::string_view key) {
  const auto& sorted = items_by_key();
  auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                             [](const BlockItem* item, std::string_view k) { return item->key < k; });
  // lower_bound stops at the first key that is not smaller, which for an unknown key is a
  // different item or the end; hence both tests.
  return it != sorted.end() && (*it)->key == key ? *it : nullptr;
}

// Each item of the block as one number, so that a key given twice is found
// without keeping the keys: scalars first, then the store table, then the flags.
constexpr std::size_t kScalarSlots = 64;
// Scalars have slots from 0, the store table 64 to 459 (33 * 12 = 396 entries) and the flags 460
// to 560, so 561 in all.
constexpr std::size_t kSlots = kScalarSlots + kStoreRows * kStoreFields + kPolledFlags;

std::size_t item_slot(Block& block, std::string_view key) {
  if (const Text* entry = table_entry(block, key)) {
    // The address tells which table the entry is in and its place there. store_table[5][7] is
    // entry 5 * 12 + 7 = 67 and gets slot 131; polled_flags[1] gets slot 461.
    const Text* table = &block.store_table[0][0];
    if (entry >= table && entry < table + kStoreRows * kStoreFields)
      return kScalarSlots + static_cast<std::size_t>(entry - table);
    return kScalarSlots + kStoreRows * kStoreFields + static_cast<std::size_t>(entry - &block.polled_flags[0]);
  }
  const BlockItem* item = find_item(key);
  if (!item) fail("unknown key: " + std::string(key));
  return static_cast<std::size_t>(item - block_items().data());
}

void append_escaped(std::string& out, std::string_view bytes) {
  // The bytes must be unsigned: as a signed char, one above 0x7F would be negative and index kHex
  // out of bounds. Escaping control characters keeps a CR or LF inside a text from ending its line
  // in the file. Byte 0x9B is written as \x9B.
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7E) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::string escape_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_escaped(out, bytes);
  return out;
}

std::string format_number(Number value) {
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same single, so
  // 0.1f gives "0.1".
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, ptr);
}

void set_block_item(Block& block, std::string_view key, std::string_view value) {
  if (Text* entry = table_entry(block, key)) {
    *entry = unescape_text(value);
    return;
  }
  const BlockItem* item = find_item(key);
  if (!item) fail("unknown key: " + std::string(key));
  // The type of the member pointer picks the parser at compile time. The parser runs before the
  // assignment, so a malformed value throws and leaves the item as it was.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(block.*member)>;
        if constexpr (std::is_same_v<T, Text>)
          block.*member = unescape_text(value);
        else if constexpr (std::is_same_v<T, Number>)
          block.*member = parse_number(value);
        else
          block.*member = parse_integer(value);
      },
      item->member);
}

std::string get_block_item(const Block& block, std::string_view key) {
  // The const_cast only lets table_entry serve both directions; the entry is read, not changed.
  if (Text* entry = table_entry(const_cast<Block&>(block), key)) return escape_text(*entry);
  const BlockItem* item = find_item(key);
  if (!item) fail("unknown key: " + std::string(key));
  return std::visit(
      [&](auto member) -> std::string {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(block.*member)>>;
        if constexpr (std::is_same_v<T, Text>)
          return escape_text(block.*member);
        else if constexpr (std::is_same_v<T, Number>)
          return format_number(block.*member);
        else
          return std::to_string(block.*member);
      },
      item->member);
}

std::string format_block(const Block& block) {
  std::string out;
  out.reserve(16384);
  for (const auto& item : block_items()) {
    out += item.key;
    out += '=';
    std::visit(
        [&](auto member) {
          using T = std::remove_cv_t<std::remove_reference_t<decltype(block.*member)>>;
          if constexpr (std::is_same_v<T, Text>)
            append_escaped(out, block.*member);
          else if constexpr (std::is_same_v<T, Number>)
            out += format_number(block.*member);
          else
            out += std::to_string(block.*member);
        },
        item.member);
    out += '\n';
  }
  // Empty entries are left out. parse_block starts from a fresh Block, so they come back empty all
  // the same.
  for (int r = 0; r < kStoreRows; ++r)
    for (int f = 0; f < kStoreFields; ++f)
      if (!block.store_table[r][f].empty()) {
        out += "store_table[";
        out += std::to_string(r);
        out += "][";
        out += std::to_string(f);
        out += "]=";
        append_escaped(out, block.store_table[r][f]);
        out += '\n';
      }
  for (int n = 0; n < kPolledFlags; ++n)
    if (!block.polled_flags[n].empty()) {
      out += "polled_flags[";
      out += std::to_string(n);
      out += "]=";
      append_escaped(out, block.polled_flags[n]);
      out += '\n';
    }
  return out;
}

Block parse_block(std::string_view text) {
  Block block;
  static_assert(kScalarSlots >= 59, "every scalar item has a slot");
  std::vector<bool> seen(kSlots);
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    // A line ends in LF, CR LF or a lone CR (as an old editor saves it).
    // (find_first_of would test every byte against the set one memchr at a time.)
    std::size_t end = 0;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    // The last line may lack a line end; npos then makes substr take all that is left.
    if (end == text.size()) end = std::string_view::npos;
    std::string_view line = text.substr(0, end);
    std::size_t skip = end == std::string_view::npos ? text.size() : end + 1;
    // CR LF must count as one line end, or the LF would pass as an extra empty line and put the
    // reported line numbers off.
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++skip;
    text.remove_prefix(skip);
    // Skipped lines have been counted already, so errors name the line as an editor shows it. A
    // "#" is a comment only in the first column.
    if (line.empty() || line.front() == '#') continue;
    // The first "=" splits the line, so a value may hold more of them without an escape.
    auto eq = line.find('=');
    if (eq == std::string_view::npos) throw BlockFileError(line_number, "no '=' in line");
    std::string_view key = line.substr(0, eq);
    try {
      // An unknown key already throws here, before anything is stored.
      const std::size_t slot = item_slot(block, key);
      if (seen[slot]) fail("key given twice: " + std::string(key));
      seen[slot] = true;
      set_block_item(block, key, line.substr(eq + 1));
    } catch (const BlockFileError& e) {
      throw BlockFileError(line_number, e.what());
    }
  }
  return block;
}

Block load_block(platform::FileSystem& fs, const std::string& path) {
  // A block is a few kilobytes; KV_BLOCK=/dev/zero or a stray huge file
  // must not be read into memory. A device or a FIFO is refused by the read.
  if (fs.size(path, platform::PathMode::Exact) > kLargestBlockFile) {
    throw BlockFileError(0, "block file larger than " + std::to_string(kLargestBlockFile) + " bytes");
  }
  auto text = fs.read_file(path, platform::PathMode::Exact);
  if (!text) return Block{};
  return parse_block(*text);
}

void save_block(platform::FileSystem& fs, const std::string& path, const Block& block) {
  // The whole text is built before replace_file is called, so a failure while formatting leaves
  // the old file untouched.
  fs.replace_file(path, format_block(block), platform::PathMode::Exact);
}

}  // namespace kv
