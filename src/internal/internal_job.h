// KV0INT, the internal totals job: computes the store's user-defined totals
// over its store files and posts them into the POS totals file under their
// bracketed names, then hands control to the posting job. Started from the
// menu it first offers a menu that can also ask for a full recalculation of
// the financial totals.
#pragma once

#include <memory>
#include <string>

#include "frame/job.h"
#include "frame/window.h"
#include "internal/totals_table.h"
#include "platform/files/locks.h"
#include "storefiles/possub.h"
#include "storefiles/store_transaction.h"

namespace kv::internal {

constexpr const char* kProgramName = "KV0INT";
constexpr const char* kVersion = "6.0:00";
constexpr const char* kPostingProgram = "kv0fin4";

// The title line's text for a store: centred on the 80 columns.
std::string title_line(const std::string& store_ext);

class InternalJob : public Job {
 public:
  InternalJob(platform::Env& env, Block& block);

 protected:
  void body() override;
  void close_all_files() override;

 private:
  void show_title();
  void offer_menu();
  void post_totals();
  // Each formula that failed in this run, once, to the diagnostics.
  void report_failed_formulas();

  bool from_menu_ = false;
  bool from_queue_ = false;
  std::string store_ext_;
  WindowStack windows_;
  TotalsTable table_;
  std::unique_ptr<platform::HeldLock> store_lock_;
  std::unique_ptr<storefiles::StoreTransaction> files_;
  std::unique_ptr<storefiles::PosTotals> pos_;
};

// Runs the job with these devices and this block; gives the exit status.
int run_internal_job(platform::Env& env, Block& block);

}  // namespace kv::internal
