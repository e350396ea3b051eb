// The communications log KVDCOMX: a text file opened for appending at each
// call; every progress line of the call ends with CR LF. A line can stay open
// ("    Tables to poll: ") while other text follows on it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frame/statements.h"
#include "platform/files/files.h"

namespace kv::poller {

class CommLog {
 public:
  CommLog(platform::FileSystem& fs, Statements& statements) : fs_(fs), statements_(statements) {}

  void open(const std::string& path, platform::PathMode mode = platform::PathMode::Suite);
  bool is_open() const { return writer_ != nullptr; }
  // Text without a line end.
  void write(std::string_view text);
  // Text and CR LF; the file is flushed so that the line survives whatever
  // happens next.
  void line(std::string_view text);
  void close();

 private:
  platform::FileSystem& fs_;
  Statements& statements_;
  std::unique_ptr<platform::TextWriter> writer_;
};

// An elapsed time or other number as an item of a log or screen line: number
// style and one trailing space.
std::string item(double value);

// Text the register or modem sent, fit for a log or screen line: every byte
// outside printable ASCII written as \xHH, and at most `most` characters
// (a longer text is cut and ends in "...").
inline constexpr std::size_t kPeerTextMost = 100;
std::string peer_text(std::string_view text, std::size_t most = kPeerTextMost);

}  // namespace kv::poller
