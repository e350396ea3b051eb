#include "convert/text_buffer.h"

#include "base/run_error.h"

namespace kv::convert {

TextBuffer::~TextBuffer() {
  try {
    flush();
  } catch (const RunError&) {
    // Closing after a failure: the job is already on its way out.
  }
}

void TextBuffer::write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= kLimit) flush();
}

void TextBuffer::flush() {
  if (!file_ || pending_.empty()) return;
  std::string out;
  out.swap(pending_);
  file_->write(out);
  file_->flush();
  // The next lines fill the same room again.
  out.clear();
  if (pending_.empty()) pending_.swap(out);
}

void TextBuffer::write_line(std::string_view line) {
  pending_ += line;
  pending_ += "\r\n";
  if (pending_.size() >= kLimit) flush();
}

}  // namespace kv::convert
