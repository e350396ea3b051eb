/*
 * Appends the call's progress text to one log file and makes numbers and received bytes fit to
 * print. While no file is open, write() and line() do nothing, so callers need not check. Opening
 * and writing run as numbered statements, so their run-time errors go to the job's trap.
 */
#include "poller/comm_log.h"

#include <algorithm>

#include "base/number_style.h"
#include "storefiles/store_path.h"

namespace kv::poller {

void CommLog::open(const std::string& path, platform::PathMode mode) {
  statements_.stmt(700, [&] {
    storefiles::refuse_unplain_store_file(fs_, path, mode);
    writer_ = fs_.open_append(path, mode);
  });
}

void CommLog::write(std::string_view text) {
  if (!writer_) return;
  statements_.stmt(710, [&] { writer_->write(text); });
}

void CommLog::line(std::string_view text) {
  if (!writer_) return;
  statements_.stmt(720, [&] {
    writer_->write(std::string(text) + "\r\n");
    writer_->flush();
  });
}

void CommLog::close() {
  if (!writer_) return;
  // Moved out first, so the log already counts as closed if flush() throws.
  auto writer = std::move(writer_);
  writer->flush();
}

std::string item(double value) { return print_item(static_cast<float>(value)); }

std::string peer_text(std::string_view text, std::size_t most) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t cut = most > 3 ? most - 3 : 0;  // room left for "..."
  std::string shown, up_to_cut;
  for (unsigned char c : text) {
    if (c >= 0x20 && c <= 0x7E)
      shown += static_cast<char>(c);
    else
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    // Taken only after a whole character or \xHH, so a cut never splits an escape: with `most`
    // 100, up to 97 characters stay and "..." follows.
    if (shown.size() <= cut) up_to_cut = shown;
    if (shown.size() > most) return up_to_cut + std::string(most - cut, '.');
  }
  return shown;
}

}  // namespace kv::poller
