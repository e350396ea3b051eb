// The poller KV0PNCR3: one call to one store's register. Start-up, screen,
// line (direct or dialled), register dialogue, poll list, per-table
// bookkeeping in the polled-table flags, completion line and hand-off, under
// the poller's own trap.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "frame/job.h"
#include "frame/statements.h"
#include "platform/files/files.h"
#include "poller/call_line.h"
#include "poller/comm_log.h"
#include "poller/poll_failure.h"
#include "poller/poll_list.h"
#include "poller/register_dialogue.h"

namespace kv::poller {

inline constexpr const char* kProgramName = "KV0PNCR3";
inline constexpr const char* kVersion = "6.0:000";
inline constexpr double kCallTimeLimit = 2700;  // seconds from the start of the job

class PollerJob : public Job {
 public:
  PollerJob(platform::Env& env, Block& block);
  // The call's dialogue, with its counts, once the job has run.
  const RegisterDialogue& dialogue() const { return dialogue_; }

 protected:
  void body() override;
  TrapAction trap(const RunError& error, int line) override;
  void close_all_files() override;

 private:
  void call();
  // The store's flags as this call may trust them, stamped with its poll day.
  void settle_flags(bool first_call);
  void open_port();
  void connect();
  void open_poll_files();
  void run_dialogue();
  void write_index(const std::vector<std::string>& records);
  PollList read_poll_list();
  void refuse_empty_list();
  void show_poll_list(const PollList& list);
  void fetch_tables(const PollList& list);
  int indexed_byte_count(int table);
  bool already_polled(int position);
  void mark_polled(int position);
  [[noreturn]] void completion();
  // KVDCOMX of the data directory, or the call's own log when the night
  // supervisor names one (KV_COMM_LOG).
  void open_comm_log();
  std::array<Text, kStoreFields>& store_row();
  std::string store_path(const std::string& stem);

  Statements& statements_{*this};  // the job's own, for its parts
  CallClock times_;
  CommLog log_;
  CallLine line_;
  RegisterDialogue dialogue_;
  std::unique_ptr<platform::RecordFile> index_;
  std::unique_ptr<platform::RecordFile> setup_;
  bool index_new_ = false;
  std::array<int, storefiles::kPollListEntries> entries_{};  // the poll set-up's list
  int speed_fallbacks_ = 0;
  bool completing_ = false;
  std::string failure_cause_;  // why the call failed, for the diagnostics
  int failure_number_ = 0;     // and the error behind it, for the night
  int failure_line_ = 0;
  std::string failure_detail_;
};

// The program's main: the real devices, the block file, the job.
int poller_main(int argc, char** argv);

}  // namespace kv::poller
