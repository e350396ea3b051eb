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
}

}  // namespace kv::convert
