// The register table conversion job KV0DNCR3: reads the register tables the
// poller stored for the current store and runs the conversion phases; with
// run state 0 it is the table 5 print utility instead.
#pragma once

#include <memory>
#include <string>

#include "convert/convert_run.h"
#include "frame/job.h"
#include "platform/files/locks.h"
#include "storefiles/store_transaction.h"

namespace kv::convert {

constexpr const char* kProgramName = "kv0dncr3";
constexpr const char* kVersion = "6.0:031";

// The weekday index 1-7 (1 = Friday) of the business day in the conversion
// date text (characters 4-5 the month, 6-7 the day) in the given year. A
// month or day that reads as 0 or is missing, a month above 12 or a day
// above 31 is RunError(5).
int conversion_weekday(const std::string& conversion_date, int year);

class ConvertJob : public Job {
 public:
  ConvertJob(platform::Env& env, Block& block);

 protected:
  void body() override;
  void utility() override;
  TrapAction trap(const RunError& error, int line) override;
  void close_all_files() override;
  RunStateRule run_state_rule() const override { return RunStateRule::TwoOrUtility; }

 private:
  bool utility_mode_ = false;
  std::unique_ptr<platform::HeldLock> lock_;
  // What the run changes, put in place together when it is done.
  std::unique_ptr<storefiles::StoreTransaction> changes_;
  std::unique_ptr<ConvertRun> run_;
};

// The program: the job in the common main.
int convert_main(int argc, char** argv);

}  // namespace kv::convert
