// The serial options text and the one option that changes what goes out.
#include <cctype>
#include <string>

#include "platform/serial/serial.h"

namespace kv::platform {
namespace {

// Trims the ends only; a space inside a word stays, so "L F" does not match "LF".
std::string trimmed_upper(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out;
  for (std::size_t i = b; i < e; ++i) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))));
  return out;
}

// Sends a line feed after every CR; everything else passes through.
class LineFeedAfterCr : public SerialPort {
 public:
  explicit LineFeedAfterCr(std::unique_ptr<SerialPort> inner) : inner_(std::move(inner)) {}
  std::size_t read(char* buffer, std::size_t max) override { return inner_->read(buffer, max); }
  bool wait_readable(double seconds) override { return inner_->wait_readable(seconds); }
  // The line feed is added in the same call as its CR, so nothing has to be remembered between
  // writes: "A\rB" goes out as "A\r\nB", and a CR that ends one call is already complete.
  void write(std::string_view bytes) override {
    std::string out;
    out.reserve(bytes.size() + 4);
    for (char c : bytes) {
      out.push_back(c);
      if (c == '\r') out.push_back('\n');
    }
    inner_->write(out);
  }
  bool carrier() override { return inner_->carrier(); }
  bool connected() override { return inner_->connected(); }
  void set_baud(int baud) override { inner_->set_baud(baud); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<SerialPort> inner_;
};

}  // namespace

SerialOptions parse_serial_options(std::string_view text) {
  SerialOptions options;
  std::size_t start = 0;
  // The test is <= so that start may equal the size, where substr() still gives a valid empty
  // word. With ",RS,CS0,DS0,LF" (14 characters) start runs 0, 1, 4, 8, 12; the last word has no
  // comma after it, so start becomes 15 and the loop ends.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    // The whole word must match, so "LF1" is ignored like any unknown option.
    if (trimmed_upper(text.substr(start, comma - start)) == "LF") options.line_feed_after_cr = true;
    start = comma + 1;
  }
  return options;
}

// Without LF the port comes back unwrapped, so its writes are not copied.
std::unique_ptr<SerialPort> with_serial_options(std::unique_ptr<SerialPort> port, const std::string& options) {
  if (parse_serial_options(options).line_feed_after_cr) return std::make_unique<LineFeedAfterCr>(std::move(port));
  return port;
}

}  // namespace kv::platform
