// Keys from a terminal's byte stream and from standard input that is not a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/console/key_decoder.h"
#include "platform/console/keyboard.h"

namespace kv::platform {
namespace {

using namespace std::string_literals;

// Turns input bytes into keys, first with KeyDecoder alone and then through a keyboard reading a
// real pipe as standard input. Terminal mode understands escape sequences and UTF-8; plain mode
// takes bytes as they are, apart from line ends. The argument of next() says whether more bytes
// may come: with true an unfinished sequence is held back, with false it is settled, as this
// helper needs to drain everything.
std::vector<std::string> decode(bool terminal, const std::string& bytes) {
  KeyDecoder d(terminal);
  d.feed(bytes);
  std::vector<std::string> keys;
  while (auto k = d.next(false)) keys.push_back(*k);
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeyCodes) {
  // Terminals differ in what they send for one key, so F1 appears in three forms. Ctrl with Down,
  // "\x1b[1;5B", gives the plain Down key. Extended keys are a NUL and a code, which the s suffix
  // preserves.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {"\0;"s, "\0<"s, "\0="s, "\0>"s}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {"\0?"s, "\0@"s, "\0A"s, "\0B"s, "\0C"s, "\0D"s}},
      {"\x1b[11~\x1b[12~", {"\0;"s, "\0<"s}},
      {"\x1b[[A\x1b[[E", {"\0;"s, "\0?"s}},
      {"\x1b[A\x1b[B\x1b[D\x1b[C", {"\0H"s, "\0P"s, "\0K"s, "\0M"s}},
      {"\x1bOA\x1b[1;5B", {"\0H"s, "\0P"s}},
      {"\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {"\0G"s, "\0O"s, "\0I"s, "\0Q"s, "\0R"s, "\0S"s}},
      {"a\r\x7f", {"a", "\r", "\b"}},
      {"\x1b", {"\x1b"}},
      {"\x1bx", {"\x1b", "x"}},
      {"\x1b[99~z", {"z"}},                        // an unknown key is no key
      {"\xc3\xa9\xe2\x95\x94", {"\x82", "\xc9"}},  // é and ╔ as code page 437
      {"\xe2\x82\xac", {}},                        // the euro sign has no code page 437 byte
  };
  // PrintToString escapes the control bytes, which would otherwise act on the terminal showing a
  // failure.
  for (const auto& [bytes, keys] : cases) EXPECT_EQ(decode(true, bytes), keys) << ::testing::PrintToString(bytes);
}

TEST(KeyDecoder, HalfASequenceWaitsWhileMoreMayCome) {
  KeyDecoder d(true);
  d.feed("\x1b[");
  EXPECT_EQ(d.next(true), std::nullopt);
  d.feed("1");
  EXPECT_EQ(d.next(true), std::nullopt);
  d.feed("5~x");
  EXPECT_EQ(d.next(true), "\0?"s);
  EXPECT_EQ(d.next(true), "x");
  d.feed("\x1b");
  // A lone ESC could be a key or the start of a sequence, and nothing but the end of input decides
  // it.
  EXPECT_EQ(d.next(true), std::nullopt);
  EXPECT_EQ(d.next(false), "\x1b");
}

TEST(KeyDecoder, PlainBytesAreKeysWithLineEndsAsEnter) {
  // Without a terminal the bytes of an arrow sequence are three separate keys.
  EXPECT_EQ(decode(false, "a\nb\r\nc\r\rd\x1b[A"),
            (std::vector<std::string>{"a", "\r", "b", "\r", "c", "\r", "\r", "d", "\x1b", "[", "A"}));
  // A CR LF split over two reads is still one ENTER.
  KeyDecoder d(false);
  d.feed("x\r");
  EXPECT_EQ(d.next(false), "x");
  EXPECT_EQ(d.next(false), "\r");
  // ENTER was already delivered for the CR, so the decoder has to remember it across feeds and
  // drop this LF.
  d.feed("\ny");
  EXPECT_EQ(d.next(false), "y");
}

// Standard input replaced by a pipe for the length of a test.
class PipedStdin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    // The real standard input is kept as a copy, since dup2 replaces it and later tests need it
    // back.
    saved_ = ::dup(STDIN_FILENO);
    ASSERT_GE(::dup2(fds_[0], STDIN_FILENO), 0);
    ::close(fds_[0]);
  }
  void TearDown() override {
    if (fds_[1] >= 0) ::close(fds_[1]);
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_input() {
    ::close(fds_[1]);
    // Marks the end as closed, so TearDown does not close the same number twice.
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(PipedStdin, BytesAreKeysAndTheEndOfInputExhaustsTheKeyboard) {
  auto kb = make_terminal_keyboard();
  // An open pipe without data means no key yet, not the end of input.
  EXPECT_EQ(kb->poll(), std::nullopt);
  EXPECT_FALSE(kb->exhausted());
  send("y\n");
  EXPECT_EQ(kb->wait(5), "y");
  EXPECT_EQ(kb->poll(), "\r");
  // This was the last write end, so the next read sees the end of input.
  close_input();
  EXPECT_EQ(kb->poll(), std::nullopt);
  EXPECT_TRUE(kb->exhausted());
  EXPECT_EQ(wait_key_press(*kb), "\r");
  // No value, unlike the empty text of a finished script: this keyboard has no script to hand on.
  EXPECT_EQ(kb->remaining_script(), std::nullopt);
}

TEST_F(PipedStdin, WaitTimesOutWithoutInput) {
  auto kb = make_terminal_keyboard();
  EXPECT_EQ(kb->wait(0.05), std::nullopt);
}

}  // namespace
}  // namespace kv::platform
