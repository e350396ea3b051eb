#include "poller/comm_log.h"

#include "base/number_style.h"

namespace kv::poller {

void CommLog::open(const std::string& path, platform::PathMode mode) {
  statements_.stmt(700, [&] { writer_ = fs_.open_append(path, mode); });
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
  auto writer = std::move(writer_);
  writer->flush();
}

std::string item(double value) { return print_item(static_cast<float>(value)); }

}  // namespace kv::poller
