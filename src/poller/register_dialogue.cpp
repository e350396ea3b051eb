#include "poller/register_dialogue.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/picture.h"
#include "poller/poll_files.h"
#include "poller/poll_screen.h"
#include "storefiles/store_path.h"
#include "storefiles/register_table_file.h"
#include "storefiles/table_index.h"
#include "wire/framing.h"

namespace kv::poller {

// The table file of the table being fetched: created anew for each request,
// the data parts appended as they come, written out when the table ends.
class RegisterDialogue::TableFile {
 public:
  // `most` is the most characters the table may take.
  TableFile(platform::FileSystem& fs, Statements& statements, std::string path, std::size_t most)
      : fs_(fs), statements_(statements), path_(std::move(path)), most_(most) {}

  void start() {
    writer_.reset();
    content_.clear();
    statements_.stmt(3110, [&] {
      storefiles::refuse_unplain_store_file(fs_, path_);
      writer_ = fs_.open_output(path_);
    });
  }
  // False, and nothing written, when the data would take the table past its
  // most.
  bool append(const std::string& data) {
    if (data.size() > most_ - content_.size()) return false;
    content_ += data;
    if (data.empty()) return true;
    statements_.stmt(3120, [&] { writer_->write(data); });
    return true;
  }
  // What this request has brought so far.
  const std::string& content() const { return content_; }
  void finish() {
    statements_.stmt(3130, [&] { writer_->flush(); });
    writer_.reset();
  }

 private:
  platform::FileSystem& fs_;
  Statements& statements_;
  std::string path_;
  std::size_t most_;
  std::string content_;
  std::unique_ptr<platform::TextWriter> writer_;
};

namespace {

// A table takes what was asked for (the 16-bit length as it went on the
// wire) and at most this many bytes more: a register that goes on sending
// past that never ends the table.
constexpr std::size_t kTableMarginBytes = 256;

std::size_t most_table_characters(int length) {
  return 2 * (static_cast<std::size_t>(static_cast<std::uint16_t>(length)) + kTableMarginBytes);
}

// Garbled replies during one table that make the line a noisy one.
constexpr int kNoisyLine = 3;

// Seconds the logoff waits for the register's acknowledge.
constexpr double kLogoffWait = 30;

}  // namespace

RegisterDialogue::RegisterDialogue(CallLine& line, platform::Screen& screen, CommLog& log, platform::FileSystem& fs,
                                   Statements& statements, std::string access_code)
    : line_(line), screen_(screen), log_(log), fs_(fs), statements_(statements), access_code_(std::move(access_code)) {}

void RegisterDialogue::logon(int& speed_fallbacks) {
  if (speed_fallbacks == 0) show_at(screen_, 9, 40, "2400 Baud");
  for (;;) {
    if (speed_fallbacks > 1) throw PollFailure{};
    for (int attempts = 0; attempts <= 5;) {
      ++attempts;
      line_.send_message(wire::logon_body(access_code_));
      const std::string reply = line_.read_register_line(3);
      if (reply.empty()) {
        show_at(screen_, 9, 8, "No response to ZAD.");
      } else if (reply[0] != 'T') {
        // The logon reply is taken on its first character alone, checksum
        // or not: registers answer it that way. Every later reply must
        // carry its checksum.
        log_.line("Invalid Logon Message: " + peer_text(reply));
        show_at(screen_, 9, 8, "Invalid Logon Message Received: " + peer_text(reply, 41));
      } else {
        show_at(screen_, 9, 8, "* ID EXCHANGE COMPLETE *");
        log_.line("    Logon Successful - Timer: " + item(line_.elapsed()));
        return;
      }
    }
    ++speed_fallbacks;
    line_.lower_speed();
    show_at(screen_, 9, 40, "1200 Baud");
  }
}

void RegisterDialogue::resynchronise() {
  line_.read_register_line(2);
  ++resync_total_;
  if (++resync_count_ > 5) throw PollFailure{};
  line_.read_register_line(2);
}

void RegisterDialogue::enquire() {
  for (;;) {
    line_.send_message(wire::kEnquiry);
    const std::string reply = line_.read_register_line(2);
    if (wire::valid_reply(reply) && reply.find("H48") != std::string::npos) {
      resync_count_ = 0;
      return;
    }
    resynchronise();
  }
}

void RegisterDialogue::advance_block_counter() {
  if (++block_counter_ == 99) block_counter_ = -1;
}

void RegisterDialogue::show_counts() {
  show_at(
      screen_, 12, 40,
      format_picture("Blocks: ###   NAKs: ###", {static_cast<float>(block_count_), static_cast<float>(nak_count_)}));
}

void RegisterDialogue::fetch_table(int table, int byte_count, const std::string& path) {
  const int start = 0;
  const int length = byte_count - 20;
  int errors = 0;
  TableFile file(fs_, statements_, path, most_table_characters(length));
  // The checksum is a sum of 8 bits: characters lost or changed on a noisy
  // line can leave it right (four lost whose codes add up to 256, two changed
  // by +13 and -13). A table that ends with another length than was asked
  // for, or that came over a line that garbled replies again and again, is
  // taken only when a second copy agrees with it byte for byte (a register
  // whose table changed its size sends the same copy again; noise does not).
  const std::size_t asked = 2 * static_cast<std::size_t>(static_cast<std::uint16_t>(length));
  std::vector<std::string> unconfirmed;
  garbled_ = 0;
  resynchronise();
  for (;;) {
    enquire();
    const std::string request = wire::table_request_body(table, start, length);
    file.start();
    line_.send_message(request);
    block_counter_ = 0;
    show_at(screen_, 12, 8, "Current file: " + storefiles::table_digits(table) + "      ");
    log_.line("    Polling Table " + storefiles::table_digits(table) + " - Timer: " + item(line_.elapsed()));

    switch (receive_blocks(file)) {
      case Outcome::Complete:
        if ((file.content().size() == asked && garbled_ < kNoisyLine) ||
            std::find(unconfirmed.begin(), unconfirmed.end(), file.content()) != unconfirmed.end()) {
          file.finish();
          return;
        }
        unconfirmed.push_back(file.content());
        if (++errors > 5) throw PollFailure{};
        resynchronise();
        break;
      case Outcome::RequestAgain:
        break;
      case Outcome::Error:
      case Outcome::Next:
        if (++errors > 5) throw PollFailure{};
        resynchronise();
        break;
    }
  }
}

RegisterDialogue::Outcome RegisterDialogue::receive_blocks(TableFile& file) {
  int empty_reads = 0;
  for (;;) {
    const std::string line = line_.read_register_line(4);
    if (line.empty()) {
      if (++empty_reads >= 4) return Outcome::RequestAgain;
      continue;
    }
    empty_reads = 0;
    Outcome outcome;
    if (!wire::sound_reply(line)) {
      outcome = negative_acknowledge(file);
    } else {
      char type = wire::reply_type(line);
      if (type == 'D') return Outcome::Complete;
      if (wire::sequence_number(line) != expected_sequence()) type = '?';
      show_counts();
      advance_block_counter();
      outcome = dispatch(line, type, file);
    }
    if (outcome != Outcome::Next) return outcome;
  }
}

RegisterDialogue::Outcome RegisterDialogue::negative_acknowledge(TableFile& file) {
  int cycles = 0;
  ++garbled_;
  for (;;) {
    ++nak_count_;
    // Let the rest of a garbled block pass before asking for it again.
    for (int drains = 0;; ++drains) {
      if (drains > 5) throw PollFailure{true};
      if (line_.read_register_line(3).size() <= 1) break;
    }
    line_.send_message(wire::kNegativeAcknowledge);
    if (++cycles > 3) return Outcome::RequestAgain;
    const std::string line = line_.read_register_line(3);
    if (!wire::sound_reply(line)) continue;
    char type = wire::reply_type(line);
    // The block sent again must be the one asked for; one that skips ahead
    // would leave a gap in the table file.
    if (type != 'D' && wire::sequence_number(line) != expected_sequence()) type = '?';
    advance_block_counter();
    if (type == 'D') return Outcome::Complete;
    return dispatch(line, type, file);
  }
}

RegisterDialogue::Outcome RegisterDialogue::dispatch(const std::string& line, char type, TableFile& file) {
  switch (type) {
    case 'A':
    case 'B':
      ++block_count_;
      // A table that goes on past what was asked for would fill the disk
      // until the call time limit: the call fails and logs off.
      if (!file.append(type == 'A' ? wire::first_block_data(line) : wire::continuation_block_data(line)))
        throw PollFailure{true};
      line_.send_message(wire::kAcknowledge);
      return Outcome::Next;
    case 'P':
      log_.line("    Error Block Rcvd: " + peer_text(line) + " - Timer: " + item(line_.elapsed()));
      show_at(screen_, 11, 5, peer_text(line, 76));
      return Outcome::Error;
    default:
      return Outcome::Error;
  }
}

std::vector<std::string> RegisterDialogue::build_index() {
  std::vector<std::string> records;
  for (int h = 0; h < storefiles::kIndexRecords; ++h) records.push_back(index_record_text({h, 0, 0, 0, 0, 0, 0}));
  // The header requests go out, like every request, after a good answer to
  // the enquiry.
  enquire();
  std::string kept_header;  // header data of the last first data block
  for (int h = 0; h < storefiles::kIndexRecords; ++h) {
    show_at(screen_, 12, 8, format_picture("Requesting Header: ###", {static_cast<float>(h)}));
    std::string& record = records[static_cast<std::size_t>(h)];
    char type = '\0';
    bool ended = false;
    while (!ended) {
      line_.send_message(wire::header_request_body(h));
      for (;;) {
        const std::string line = line_.read_register_line(3);
        if (!wire::valid_reply(line)) break;  // ask for this header again
        type = wire::reply_type(line);
        if (type == 'D') {
          line_.send_message(wire::kContinue);
          ended = true;
          break;
        }
        if (type == 'A') kept_header = wire::header_data(line);
        record = index_record_text(fields_from_header(kept_header));
        if (type == 'P') {
          show_at(screen_, 22, 1, peer_text(line, 68) + std::string(12, ' '));
          line_.send_message(wire::kEnquiry);
          record = index_record_text({h, 0, 0, 0, 0, 0, 0});
          ended = true;
          break;
        }
        line_.send_message(wire::kAcknowledge);
      }
    }
    line_.read_register_line(3);
    log_.line("    Header Received: " + item(h) + " Status: " + std::string(1, type) + " : " + record);
  }
  return records;
}

void RegisterDialogue::end_of_day() {
  // The end-of-day request goes out only after a good answer to the enquiry.
  enquire();
  line_.send_message(wire::end_of_day_body());
  line_.read_register_line(3);
  log_.line("    End-of-Day requested - Timer" + item(line_.elapsed()));
}

void RegisterDialogue::logoff(std::string& poll_result) {
  line_.send_message(wire::kEnquiry);
  // A register that never acknowledges is waited on for a while, not for the
  // rest of the call: the quit goes out either way, and without the
  // acknowledge the logoff was not clean.
  const double until = line_.elapsed() + kLogoffWait;
  bool acknowledged = false;
  while (!acknowledged && line_.elapsed() < until) {
    const std::string reply = line_.read_register_line(3);
    acknowledged = wire::valid_reply(reply) && reply[0] == 'H';
  }
  line_.send_message(wire::kQuit);
  if (!acknowledged)
    poll_result = "N";
  else if (poll_result != "N")
    poll_result = "Y";
}

}  // namespace kv::poller
