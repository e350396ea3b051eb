/*
 * Checks the poller's handling of register output at two levels. The bytes after the three-byte
 * header go line by line through check_line, then, cut into pieces, into run_dialogue for one
 * step. There the port and the call line share one fake clock, so time-outs pass without real
 * waiting. The log and the table land in a memory file system and are checked after the step, even
 * when it ended in a poll failure or a run error.
 */
#include "register_line_entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "fuzz_check.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/serial/serial.h"
#include "poller/call_line.h"
#include "poller/comm_log.h"
#include "poller/poll_files.h"
#include "poller/register_dialogue.h"
#include "storefiles/table_index.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"
#include "wire/framing.h"

namespace kv::fuzz {
namespace {

// A keyboard where no key ever arrives, so that only the register's bytes steer the dialogue.
class NoKeys : public platform::Keyboard {
 public:
  std::optional<std::string> poll() override { return std::nullopt; }
  // Returns at once and moves no clock, unlike the port's wait_readable.
  std::optional<std::string> wait(double seconds) override {
    (void)seconds;
    return std::nullopt;
  }
  bool exhausted() override { return true; }
  std::optional<std::string> remaining_script() override { return std::nullopt; }
};

// The register's side of the line: the next piece of the input arrives each
// time the poller writes; with nothing to read a wait sleeps the fake clock.
// A second after the last piece was read the carrier drops, so that a
// silent end costs one time-out and not the call's whole time limit.
class ScriptedRegister : public platform::SerialPort {
 public:
  // The first release here lets the register speak before the poller has written anything.
  ScriptedRegister(testing::FakeClock& clock, std::vector<std::string> pieces)
      : clock_(clock), pieces_(std::move(pieces)) {
    release();
  }
  // Hands over at most `max` bytes and keeps the rest for the next read; returns 0 when nothing is
  // ready.
  std::size_t read(char* buffer, std::size_t max) override {
    const std::size_t n = std::min(max, ready_.size());
    ready_.copy(buffer, n);
    ready_.erase(0, n);
    return n;
  }
  // Only a write releases more input, so nothing can arrive during a wait: with no bytes ready the
  // full time passes on the fake clock.
  bool wait_readable(double seconds) override {
    if (!ready_.empty()) return true;
    clock_.sleep(seconds);
    return false;
  }
  // Each call releases one piece, however many bytes it writes and whatever they say.
  void write(std::string_view bytes) override {
    written_ += bytes.size();
    release();
  }
  // The second runs from the first call that finds nothing left, not from the read itself; a
  // negative dry_since_ means it has not begun. While pieces are still waiting for a write, the
  // carrier stays up.
  bool carrier() override {
    if (next_ < pieces_.size() || !ready_.empty()) return true;
    if (dry_since_ < 0) dry_since_ = clock_.monotonic();
    return clock_.monotonic() - dry_since_ < 1;
  }
  void set_baud(int) override {}
  void close() override {}

 private:
  // Appends, so a poller that writes twice without reading finds both pieces joined.
  void release() {
    if (next_ < pieces_.size()) ready_ += pieces_[next_++];
  }
  testing::FakeClock& clock_;
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  std::string ready_;
  std::size_t written_ = 0;
  double dry_since_ = -1;
};

bool printable(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The codec on one register line (without its CR).
void check_line(std::string_view line) {
  // The checks below are one-way: a sound line must meet them, while a damaged one may hold
  // anything as long as the codec survives it.
  const bool sound = wire::sound_reply(line);
  require(!sound || wire::valid_reply(line), "a sound reply has its checksum");
  const char type = wire::reply_type(line);
  if (sound && type == 'A') require(wire::table_data(wire::first_block_data(line)), "sound A data is hex");
  if (sound && type == 'B') require(wire::table_data(wire::continuation_block_data(line)), "sound B data is hex");
  (void)wire::sequence_number(line);
  // Whatever the header data, the index record the poller writes from it is
  // one the next call trusts.
  const std::string record = poller::index_record_text(poller::fields_from_header(wire::header_data(line)));
  require(record.size() == storefiles::kIndexRecordLength, "index record length");
  require(storefiles::well_formed_index_record(record.data()), "index record from a header is well formed");
  const std::string shown = poller::peer_text(line);
  require(shown.size() <= poller::kPeerTextMost && printable(shown), "peer text printable and bounded");
}

// Builds a fresh set of parts for each input, so no log, table or clock time carries over to the
// next one.
void run_dialogue(int step, int byte_count, std::vector<std::string> pieces) {
  testing::FakeClock clock;
  testing::MemoryFileSystem fs;
  NoKeys keys;
  platform::Screen screen;
  PlainStatements statements;
  poller::CommLog log(fs, statements);
  log.open("/fuzz/KVDCOMX");
  // A short call time limit: a dialogue that only the limit ends (a header
  // reply that never comes right) costs little.
  poller::CallClock times{clock.monotonic(), clock.monotonic() + 15};
  poller::CallLine line(clock, keys, screen, log, statements, times);
  line.attach(std::make_unique<ScriptedRegister>(clock, std::move(pieces)));
  poller::RegisterDialogue dialogue(line, screen, log, fs, statements, "4817302651");
  const std::string table_path = "/fuzz/DAT016.001";
  std::string result;
  // Both kinds of failure are caught here and not further out, so that the checks on time, table
  // and log below still run.
  try {
    switch (step) {
      case 0: {
        int fallbacks = 0;
        dialogue.logon(fallbacks);
        break;
      }
      case 1: {
        const auto records = dialogue.build_index();
        require(records.size() == storefiles::kIndexRecords, "81 index records");
        std::string all;
        for (const auto& r : records) all += r;
        require(storefiles::index_complete(all), "a built index is complete");
        break;
      }
      case 2:
        dialogue.fetch_table(16, byte_count, table_path);
        break;
      default:
        dialogue.logoff(result);
        require(result == "Y" || result == "N", "logoff gives Y or N");
        break;
    }
  } catch (const poller::PollFailure&) {
  } catch (const RunError&) {}
  // The limit is 15 seconds after the start, so the step must end within 75 seconds of fake time.
  require(clock.monotonic() <= times.time_limit + 60, "the dialogue ends by the call time limit");
  if (auto table = fs.get(table_path)) {
    // The length wraps as an unsigned 16-bit number, with 256 bytes of slack and two hex
    // characters a byte. A byte_count of 100 allows 2 * (80 + 256) = 672 characters; 0 gives -20,
    // which wraps to 65516 and allows 131544.
    const std::size_t most = 2 * (static_cast<std::size_t>(static_cast<std::uint16_t>(byte_count - 20)) + 256);
    require(table->size() <= most, "a table stops near its length");
    require(wire::table_data(*table), "a table file holds hex pairs");
  }
  if (auto text = fs.get("/fuzz/KVDCOMX")) {
    std::size_t from = 0;
    while (from < text->size()) {
      std::size_t end = text->find("\r\n", from);
      if (end == std::string::npos) end = text->size();
      const std::string_view entry(text->data() + from, end - from);
      // Header lines carry their index record's LF CR; nothing else is raw.
      if (entry.rfind("    Header Received", 0) != 0 && entry.find("Header Received") == std::string_view::npos) {
        require(printable(entry) && entry.size() <= 200, "log lines printable and bounded");
      }
      // Without a closing CR LF this lands beyond the text, which ends the loop.
      from = end + 2;
    }
  }
}

}  // namespace

int run_register_line_input(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int step = data[0] % 4;
  // Low byte first, then cut to 16 signed bits: FF FF gives -1.
  const int byte_count = static_cast<std::int16_t>(data[1] | (data[2] << 8));
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  std::size_t from = 0;
  // Text after the last CR is no complete line and is skipped here; the dialogue still receives
  // it.
  for (std::size_t cr; (cr = rest.find('\r', from)) != std::string_view::npos; from = cr + 1)
    check_line(rest.substr(from, cr - from));
  std::vector<std::string> pieces;
  from = 0;
  for (;;) {
    const std::size_t mark = rest.find('\xFF', from);
    // When no mark is left, substr clips the count to what remains. An empty rest still gives one
    // empty piece.
    pieces.emplace_back(rest.substr(from, mark - from));
    if (mark == std::string_view::npos) break;
    from = mark + 1;
  }
  run_dialogue(step, byte_count, std::move(pieces));
  return 0;
}

}  // namespace kv::fuzz
