// KV0FIN4, the financial posting job: moves the business day's POS totals of
// one store into that day's record of the store's financial totals file,
// under the control of the field definition and instruction files, then
// hands control to the next program.
#pragma once

#include <memory>
#include <string>

#include "frame/job.h"
#include "platform/files/locks.h"
#include "storefiles/definition_file.h"
#include "storefiles/fin_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"
#include "storefiles/store_transaction.h"

namespace kv::finpost {

constexpr const char* kPostingProgramName = "KV0FIN4";
constexpr const char* kPostingVersion = "6.0:002";

// Program names are compared without regard to letter case.
bool same_program_name(const std::string& a, const std::string& b);

class PostingJob : public Job {
 public:
  PostingJob(platform::Env& env, Block& block);

 protected:
  void body() override;
  void close_all_files() override;

 private:
  void open_files();

  bool standalone_ = true;
  std::string store_ext_;
  std::unique_ptr<platform::HeldLock> store_lock_;
  std::unique_ptr<storefiles::StoreTransaction> files_;
  std::unique_ptr<storefiles::DefinitionFile> definitions_;
  std::unique_ptr<storefiles::InstructionFile> instructions_;
  std::unique_ptr<storefiles::PosFile> pos_;
  std::unique_ptr<storefiles::FinFile> fin_;
};

// Runs the job with these devices and this block; gives the exit status.
int run_posting_job(platform::Env& env, Block& block);

}  // namespace kv::finpost
