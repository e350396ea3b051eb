/*
 * Posts one store's POS totals into its financial totals file for the business date. The body
 * takes the store lock, settles what an earlier job left, and opens a transaction through which
 * the calendar and the four store files are then reached. The posting record and the instruction
 * lookup are worked out before the transfer starts. Only the commit near the end puts the changes
 * in place; after it, control passes to the block's next program.
 */
#include "finpost/posting_job.h"

#include <algorithm>
#include <cctype>

#include "calendar/postdate.h"
#include "finpost/transfer.h"
#include "frame/store_lock.h"
#include "storefiles/store_path.h"

namespace kv::finpost {

namespace {
constexpr const char* kQueueProgram = "kv0dque";
constexpr int kStoreExtensionField = 7;
}  // namespace

bool same_program_name(const std::string& a, const std::string& b) {
  // The four-iterator form also compares lengths, so a name that is only the beginning of the
  // other does not match. The characters are taken as unsigned because toupper is undefined for
  // negative values other than EOF.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

PostingJob::PostingJob(platform::Env& env, Block& block) : Job(env, block, kPostingProgramName, kPostingVersion) {}

void PostingJob::close_all_files() {
  // These four objects were built on the transaction, so they are released before it.
  definitions_.reset();
  instructions_.reset();
  pos_.reset();
  fin_.reset();
  // A run that did not get to its end posts nothing.
  files_.reset();
}

void PostingJob::body() {
  Block& b = block();
  stmt(100, [&] {
    color_pair(1);
    screen().cls();
    screen().print_line("***BEGIN JOB KV0FIN4***");
  });
  stmt(200, [&] {
    // When the queue program comes next, the store's extension is taken from its row in the store
    // table; otherwise the block's extension is used as it stands.
    standalone_ = !same_program_name(b.next_program, kQueueProgram);
    if (!standalone_) {
      auto* row = b.store_row();
      if (row == nullptr) throw RunError(kSubscriptOutOfRange, "store number");
      b.store_ext = (*row)[kStoreExtensionField];
    }
    // The job keeps its own copy for the paths, the lock and the transaction.
    store_ext_ = b.store_ext;
  });
  // The store is the job's alone while it posts; what a job killed on it
  // left is settled first, so the POS totals are whole. The day's posting
  // then goes in place as one change of the store.
  stmt(250, [&] {
    store_lock_ = take_store_lock(*this, b.data_dir, store_ext_);
    storefiles::settle_store(fs(), b.data_dir, store_ext_);
    files_ = std::make_unique<storefiles::StoreTransaction>(fs(), b.data_dir, store_ext_, kPostingProgramName);
  });
  calendar::PostingDates dates;
  // Needs the transaction made in step 250, since the calendar is loaded through it.
  stmt(300, [&] { dates = calendar::load_calendar(*this, env(), block(), store_ext_, *files_); });
  stmt(400, [&] { open_files(); });

  std::int64_t posting_record = 0;
  stmt(900, [&] {
    // The year's first day is record 1: a business date 31 days after year_start gives record 32.
    const double record = dates.business_date - dates.year_start + 1;
    // A record outside the calendar would post into no day of the year.
    if (record < 1 || record > storefiles::kCalendarRecords) {
      throw RunError(kBadRecordNumber, "posting record " + std::to_string(record));
    }
    posting_record = static_cast<std::int64_t>(record);
  });
  std::vector<std::int16_t> lookup;
  stmt(1000, [&] {
    screen().print_line("Building instruction file lookup table...");
    lookup = instructions_->lookup_table();
  });
  stmt(1100, [&] {
    screen().print_line("Transferring POS totals to financial totals file...");
    PostingFiles files{*definitions_, *instructions_, *pos_, *fin_};
    transfer_pos_totals(files, lookup, posting_record, TransferRules{b.queue_mode, b.recalc_request}, screen());
  });
  stmt(1200, [&] {
    // Must come before close_all_files, which drops the transaction and with it whatever is not
    // yet committed.
    files_->commit();
    screen().print_line("***END OF JOB KV0FIN4");
    close_all_files();
    // Clears only the extension this job put into the block itself; in a standalone run the block
    // keeps the one it came with.
    if (!standalone_) b.store_ext.clear();
  });
  hand_off(b.next_program);
}

void PostingJob::open_files() {
  const std::string& dir = block().data_dir;
  auto& s = screen();
  s.print_line("Opening field definition file...");
  // All four files are opened on the transaction and not on the file system directly, so that
  // their changes belong to the one commit.
  definitions_ =
      std::make_unique<storefiles::DefinitionFile>(*files_, storefiles::store_file_path(dir, "KVDDFINA", store_ext_));
  definitions_->ensure_created();
  s.print_line("Opening field instructions file...");
  instructions_ =
      std::make_unique<storefiles::InstructionFile>(*files_, storefiles::store_file_path(dir, "KVDDFINB", store_ext_));
  instructions_->ensure_created();
  s.print_line("Opening POS totals file...");
  pos_ = std::make_unique<storefiles::PosFile>(*files_, storefiles::store_file_path(dir, "KVDPOS", store_ext_));
  pos_->ensure_placeholder();
  s.print_line("Opening Financial totals file...");
  fin_ = std::make_unique<storefiles::FinFile>(*files_, storefiles::store_file_path(dir, "KVDFIN", store_ext_));
}

int run_posting_job(platform::Env& env, Block& block) {
  PostingJob job(env, block);
  return run_job(job);
}

}  // namespace kv::finpost
