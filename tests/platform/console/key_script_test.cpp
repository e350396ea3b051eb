// The key script: its syntax, its waits on the clock, and what it hands on.
#include "platform/console/key_script.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/console/script_keyboard.h"
#include "support/fake_clock.h"

namespace kv::platform {
namespace {

using namespace std::string_literals;
using testing::FakeClock;

// Follows a key script from its text to the keys a program receives. parse_key_script makes steps
// that are either a key or a wait, encode_key_step writes them back, and ScriptKeyboard plays them
// against a clock that the tests move by hand. The unread rest can be handed to another keyboard
// as script text. This helper flattens steps to strings for comparison; std::to_string gives six
// decimals, hence "wait 2.000000".
std::vector<std::string> keys_of(const std::string& script) {
  std::vector<std::string> keys;
  for (const auto& s : parse_key_script(script)) keys.push_back(s.is_wait() ? "wait " + std::to_string(s.wait) : s.key);
  return keys;
}

TEST(ParseKeyScript, CharactersAndNamedKeys) {
  // Function and arrow keys are two characters, a NUL and a code. The s suffix keeps that NUL; a
  // plain literal would end there and compare as empty. CR, LF and CR LF each give one ENTER, and
  // a closing brace outside a name stands for itself.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"12y", {"1", "2", "y"}},
      {"a\rb\nc\r\nd", {"a", "\r", "b", "\r", "c", "\r", "d"}},
      {"\n\n", {"\r", "\r"}},
      {"{ENTER}{ESC}{BS}", {"\r", "\x1B", "\b"}},
      {"{F1}{F2}{F9}{F10}", {"\0;"s, "\0<"s, "\0C"s, "\0D"s}},
      {"{UP}{DOWN}{LEFT}{RIGHT}", {"\0H"s, "\0P"s, "\0K"s, "\0M"s}},
      {"{LBRACE}}", {"{", "}"}},
      {"{enter}{f10}", {"\r", "\0D"s}},
      {"{WAIT 2}{WAIT 0.5}{WAIT .25}{WAIT 3 }", {"wait 2.000000", "wait 0.500000", "wait 0.250000", "wait 3.000000"}},
      {" ", {" "}},
      {"", {}},
  };
  for (const auto& [script, keys] : cases) EXPECT_EQ(keys_of(script), keys) << script;
}

TEST(ParseKeyScript, UnknownOrMalformedNamesAreRefusedByName) {
  // A space after the number of a WAIT is accepted above, but one before the name is refused here.
  // "inf" is refused too, since such a wait would never end.
  for (const char* script : {"{F11}", "{HOME}", "{}", "abc{ENTER", "{WAIT}", "{WAIT x}", "{WAIT -1}", "{WAIT 1s}",
                             "{WAIT inf}", "{ WAIT 1}"}) {
    try {
      // The exception is caught by hand because its message is checked as well; reaching the next
      // line means nothing was thrown.
      parse_key_script(script);
      ADD_FAILURE() << script;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("key script"), std::string::npos) << e.what();
    }
  }
  try {
    parse_key_script("ab{PGUP}");
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("{PGUP}"), std::string::npos) << e.what();
  }
}

TEST(EncodeKeyStep, RoundTripsEveryKind) {
  for (std::string script :
       {"a{ENTER}b", "{ESC}{BS}{F1}{F10}{UP}{DOWN}{LEFT}{RIGHT}", "{LBRACE}x}", "{WAIT 1.5}z", "\x01\x7f\xb3"}) {
    std::string encoded;
    auto steps = parse_key_script(script);
    for (const auto& s : steps) encoded += encode_key_step(s);
    // Steps are compared, not texts, because one key can be written in several ways: a raw CR and
    // {ENTER} parse alike. A literal opening brace must be encoded as {LBRACE}, or it would start
    // a name.
    EXPECT_EQ(parse_key_script(encoded), steps) << script;
  }
}

class ScriptKeyboardTest : public ::testing::Test {
 protected:
  // Keyboards see the clock move after they are built, so it has to outlive them; as a fixture
  // member it does.
  FakeClock clock;
};

TEST_F(ScriptKeyboardTest, EachPollTakesOneKeyThenTheScriptIsExhausted) {
  ScriptKeyboard kb("ab", clock);
  EXPECT_FALSE(kb.exhausted());
  EXPECT_EQ(kb.poll(), "a");
  EXPECT_EQ(kb.poll(), "b");
  EXPECT_TRUE(kb.exhausted());
  EXPECT_EQ(kb.poll(), std::nullopt);
  // With nothing left to read, wait_key_press answers ENTER, so a program waiting for a key can go
  // on.
  EXPECT_EQ(wait_key_press(kb), "\r");
}

TEST_F(ScriptKeyboardTest, AWaitCountsFromTheFirstPollAfterIt) {
  ScriptKeyboard kb("a{WAIT 2}b", clock);
  EXPECT_EQ(kb.poll(), "a");
  clock.advance(10);  // time before the next poll does not count
  // This poll starts the 2 s wait; 1.5 s and then 0.5 s more make "b" due.
  EXPECT_EQ(kb.poll(), std::nullopt);
  clock.advance(1.5);
  EXPECT_EQ(kb.poll(), std::nullopt);
  EXPECT_FALSE(kb.exhausted());
  clock.advance(0.5);
  EXPECT_EQ(kb.poll(), "b");
}

TEST_F(ScriptKeyboardTest, WaitSleepsToTheEndOfAScriptWaitAndNoFurther) {
  ScriptKeyboard kb("{WAIT 0.3}x", clock);
  double t0 = clock.monotonic();
  EXPECT_EQ(kb.wait(5), "x");
  EXPECT_NEAR(clock.monotonic() - t0, 0.3, 1e-9);
  // Few sleeps show that the wait goes straight to the due time and not in many short steps.
  EXPECT_LE(clock.sleeps(), 2);
}

TEST_F(ScriptKeyboardTest, WaitTimesOutWhileAScriptWaitRuns) {
  ScriptKeyboard kb("{WAIT 3}x", clock);
  EXPECT_EQ(kb.wait(1), std::nullopt);
  EXPECT_EQ(kb.wait(1), std::nullopt);
  // The first call started the 3 s wait at 1000, so it ends exactly when this call's second runs
  // out; a key due at the limit is still delivered.
  EXPECT_EQ(kb.wait(1), "x");
  EXPECT_NEAR(clock.monotonic(), 1003.0, 1e-9);
}

TEST_F(ScriptKeyboardTest, WaitOnAnExhaustedScriptStillTakesItsTime) {
  ScriptKeyboard kb("", clock);
  // A caller that loops on wait() would spin if an empty script returned at once.
  EXPECT_EQ(kb.wait(2), std::nullopt);
  EXPECT_NEAR(clock.monotonic(), 1002.0, 1e-9);
}

TEST_F(ScriptKeyboardTest, ATrailingWaitHoldsTheEndBack) {
  ScriptKeyboard kb("{WAIT 1}", clock);
  // A wait counts as unread script even with no key behind it.
  EXPECT_FALSE(kb.exhausted());
  double t0 = clock.monotonic();
  EXPECT_EQ(wait_key_press(kb), "\r");
  EXPECT_NEAR(clock.monotonic() - t0, 1.0, 1e-9);
  EXPECT_TRUE(kb.exhausted());
}

TEST_F(ScriptKeyboardTest, RemainingScriptHandsOnTheUnreadPart) {
  ScriptKeyboard kb("ab{F1}{LBRACE}\r{WAIT 4}c{ESC}", clock);
  EXPECT_EQ(kb.poll(), "a");
  EXPECT_EQ(kb.remaining_script(), "b{F1}{LBRACE}{ENTER}{WAIT 4}c{ESC}");
  // These four polls take "b", F1, the opening brace and ENTER, so the next one reaches the wait.
  kb.poll();
  kb.poll();
  kb.poll();
  kb.poll();
  EXPECT_EQ(kb.poll(), std::nullopt);  // the wait starts
  clock.advance(1.5);
  // Only what is left of the running wait goes on.
  EXPECT_EQ(kb.remaining_script(), "{WAIT 2.5}c{ESC}");

  // The receiving keyboard starts the remaining 2.5 s at its own first poll; with the 1.5 s
  // already spent that makes up the 4 s of the script.
  ScriptKeyboard next(*kb.remaining_script(), clock);
  EXPECT_EQ(next.poll(), std::nullopt);
  clock.advance(2.5);
  EXPECT_EQ(next.poll(), "c");
  EXPECT_EQ(next.remaining_script(), "{ESC}");
  next.poll();
  EXPECT_EQ(next.remaining_script(), "");
}

TEST_F(ScriptKeyboardTest, PushedKeysFollowTheScript) {
  ScriptKeyboard kb("a", clock);
  kb.push("\r");
  // push takes a key as it is, while push_script takes script syntax; both queue behind what is
  // unread.
  kb.push_script("{F2}");
  EXPECT_EQ(kb.poll(), "a");
  EXPECT_EQ(kb.poll(), "\r");
  EXPECT_EQ(kb.poll(), "\0<"s);
  EXPECT_EQ(kb.polls(), 3u);
}

TEST(MakeScriptKeyboard, MalformedScriptThrows) {
  FakeClock clock;
  EXPECT_THROW(make_script_keyboard("{NOPE}", clock), std::invalid_argument);
}

}  // namespace
}  // namespace kv::platform
