// KV0CLOSE, the closing job: ends a store's business day, and with it the
// week, the period or the financial year when the day is their last. Started
// from the menu it closes the business day once; started by the job queue
// (next program "kv0dque", or "kv0close" back from the report queue) it
// closes day after day until the business date reaches the poll date, then
// hands control back to the queue. "SYNC" in element 1 of the polled-table
// flags makes either run catch up to yesterday.
//
// Each pass loads the calendar afresh, performs the closes due (year
// rebuild, period marks and purges, sales item and inventory resets), moves
// the business date on with the day marker and clears the POS totals. A pass
// works on copies of the store's files and puts them in place together
// (storefiles/store_transaction.h), so that a pass broken off at any point leaves every
// store file as it was before the pass or as it is after it.
#pragma once

#include <memory>
#include <string>

#include "calendar/postdate.h"
#include "close/due_closes.h"
#include "frame/job.h"
#include "platform/files/locks.h"
#include "storefiles/store_transaction.h"

namespace kv::close {

constexpr const char* kCloseProgramName = "KV0CLOSE";
constexpr const char* kCloseVersion = "6.0:001";

class CloseJob : public Job {
 public:
  CloseJob(platform::Env& env, Block& block);

 protected:
  void body() override;
  void close_all_files() override;
  TrapAction trap(const RunError& error, int line) override;

 private:
  enum class PassEnd { NextPass, End };
  PassEnd pass();
  void read_poll_day();
  calendar::PostingDates load_store_calendar();
  double queued_today(double system_today) const;
  void period_close(const calendar::PostingDates& dates);
  void clear_pos_totals();
  void operation(const std::string& name);
  std::string store_path(const std::string& stem);
  // The pass's copy of a store file as a record file.
  std::unique_ptr<platform::RecordFile> records(const std::string& stem, std::size_t record_length);
  [[noreturn]] void end_of_job();

  bool interactive_ = true;
  bool sync_request_ = false;
  bool calendar_bad_ = false;
  double poll_day_ = 0;
  std::string store_ext_;
  std::unique_ptr<storefiles::StoreTransaction> files_;
  std::unique_ptr<platform::HeldLock> store_lock_;
};

// Runs the job with these devices and this block; gives the exit status.
int run_close_job(platform::Env& env, Block& block);

}  // namespace kv::close
