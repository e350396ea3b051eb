// The message exchange with the NCR 2160 register once the line is up:
// logon (with its own speed fall-back), resynchronise, enquire, the table
// fetch with its acknowledgements, negative acknowledgements and retries,
// the header requests that build the table index, the end-of-day and the
// logoff. Failures throw PollFailure (with `logoff` set where the call still
// logs off).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frame/statements.h"
#include "platform/console/screen.h"
#include "platform/files/files.h"
#include "poller/call_line.h"
#include "poller/comm_log.h"
#include "poller/poll_failure.h"
#include "poller/poll_files.h"

namespace kv::poller {

class RegisterDialogue {
 public:
  RegisterDialogue(CallLine& line, platform::Screen& screen, CommLog& log, platform::FileSystem& fs,
                   Statements& statements, std::string access_code);

  // `speed_fallbacks` is the dial's count (0 for a direct line); it is raised
  // when the logon lowers the speed.
  void logon(int& speed_fallbacks);
  void resynchronise();
  void enquire();
  // Fetches table `table` into the table file at `path` (emptied each time
  // the request is sent). Returns only when the register has ended the
  // table and the file is written out; anything else throws.
  void fetch_table(int table, int byte_count, const std::string& path);
  // Fetches the headers of tables 0-80 and returns the 81 index record
  // texts (record h + 1 for table h).
  std::vector<std::string> build_index();
  void end_of_day();
  // Enquiry, wait for an acknowledge (at most 30 seconds), quit; a poll
  // result that is not "N" becomes "Y", or "N" when no acknowledge came.
  void logoff(std::string& poll_result);

  int block_count() const { return block_count_; }
  int nak_count() const { return nak_count_; }
  // Resynchronisations over the whole call.
  int resync_total() const { return resync_total_; }

 private:
  enum class Outcome { Next, Complete, RequestAgain, Error };
  class TableFile;

  Outcome receive_blocks(TableFile& file);
  Outcome negative_acknowledge(TableFile& file);
  Outcome dispatch(const std::string& line, char type, TableFile& file);
  // The expected sequence number of the next block, and the step past it
  // (99 is followed by 00).
  int expected_sequence() const { return block_counter_ + 1; }
  void advance_block_counter();
  void show_counts();

  CallLine& line_;
  platform::Screen& screen_;
  CommLog& log_;
  platform::FileSystem& fs_;
  Statements& statements_;
  std::string access_code_;

  int resync_count_ = 0;
  int block_counter_ = 0;
  int block_count_ = 0;
  int nak_count_ = 0;
  int resync_total_ = 0;
  int garbled_ = 0;  // replies that started the NAK procedure during this table
};

}  // namespace kv::poller
