// Turns the bytes a terminal sends into PC key codes: escape sequences of
// the arrows, F1-F10 and the editing keys become "\0" + scan code, DEL is
// backspace, a UTF-8 character is its code page 437 byte. Bytes that are
// not from a terminal (a pipe, a file) are keys as they stand, except that
// a line end (LF, CR or CR LF) is ENTER.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::platform {

class KeyDecoder {
 public:
  explicit KeyDecoder(bool terminal) : terminal_(terminal) {}

  void feed(std::string_view bytes) { pending_ += bytes; }
  // The next key. When the bytes so far may be the start of a longer
  // sequence, nullopt while `more_may_come`; otherwise they are taken as
  // they are (a lone ESC is the ESC key).
  std::optional<std::string> next(bool more_may_come);
  bool empty() const { return pending_.empty(); }

 private:
  std::optional<std::string> next_terminal(bool more_may_come);
  std::optional<std::string> next_plain();
  std::string take(std::size_t n);

  bool terminal_;
  bool after_cr_ = false;  // plain bytes: a LF right after a CR is the same ENTER
  std::string pending_;
};

}  // namespace kv::platform
