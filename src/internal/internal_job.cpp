#include "internal/internal_job.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "calendar/postdate.h"
#include "formula/check.h"
#include "frame/select.h"
#include "frame/store_lock.h"
#include "internal/calculation.h"
#include "internal/progress_box.h"
#include "storefiles/store_path.h"

namespace kv::internal {
namespace {

constexpr const char* kMenuProgram = "KV0000";
constexpr const char* kQueueProgram = "kv0dque";
constexpr const char* kMenuExitProgram = "kv0000";
constexpr int kStoreExtensionField = 7;
constexpr int kCentred = 5;
constexpr int kMenuRecalculateFinancial = 1;
constexpr int kMenuExit = 3;

const std::vector<std::string> kMenuItems = {" Recalculate Financial Totals ", " Recalculate Internal Totals  ",
                                             "      Exit to main menu       "};

bool same_name(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

std::string title_line(const std::string& store_ext) {
  const std::string text = "Calculate internal file formulas for store :" + store_ext;
  const double half = static_cast<double>(text.size()) / 2.0;
  // Whole numbers as the screen's counts take them: halves to even.
  const auto before = static_cast<long>(std::max(0.0, std::nearbyint(39.0 - half)));
  const auto after = static_cast<long>(std::max(0.0, std::nearbyint(40.0 - half)));
  return std::string(static_cast<std::size_t>(before), ' ') + text + std::string(static_cast<std::size_t>(after), ' ');
}

InternalJob::InternalJob(platform::Env& env, Block& block)
    : Job(env, block, kProgramName, kVersion), windows_(*env.screen, block) {}

void InternalJob::close_all_files() {
  if (pos_) pos_->close();
  pos_.reset();
  // A run that did not get to its end posts nothing.
  files_.reset();
}

void InternalJob::body() {
  Block& b = block();
  stmt(100, [&] {
    from_menu_ = same_name(b.next_program, kMenuProgram);
    from_queue_ = same_name(b.next_program, kQueueProgram);
    if (from_queue_) {
      auto* row = b.store_row();
      if (row == nullptr) throw RunError(kSubscriptOutOfRange, "store number");
      b.store_ext = (*row)[kStoreExtensionField];
    }
    store_ext_ = b.store_ext;
  });
  stmt(200, [&] { show_title(); });
  if (from_menu_) stmt(300, [&] { offer_menu(); });
  // The store is this job's alone while it posts; what a job killed on it
  // left is settled first, so the totals read are whole. The store files
  // are then read whole, once, and the postings put in place together.
  stmt(350, [&] {
    store_lock_ = take_store_lock(*this, b.data_dir, store_ext_);
    storefiles::settle_store(fs(), b.data_dir, store_ext_);
    files_ = std::make_unique<storefiles::StoreTransaction>(fs(), b.data_dir, store_ext_, kProgramName);
  });
  stmt(400, [&] { calendar::load_calendar(*this, env(), b, store_ext_, *files_); });

  ProgressBox progress(screen(), b, clock());
  stmt(500, [&] {
    progress.draw();
    storefiles::InternalDefinitionFile definitions(
        *files_, storefiles::store_file_path(b.data_dir, storefiles::kInternalDefinitionStem, store_ext_));
    table_ = read_totals_table(definitions);
  });
  stmt(600, [&] {
    calculate_totals(table_, StoreFiles{*files_, b.data_dir, store_ext_}, progress);
    report_failed_formulas();
  });
  stmt(700, [&] {
    progress.show_writing();
    screen().locate(15, 1);
    post_totals();
    pos_->close();
    files_->commit();
  });
  stmt(800, [&] {
    progress.show_complete();
    // Below the box, so that what comes next starts on a line of its own.
    screen().locate(15, 1);
    screen().print_line("");
    if (from_queue_) b.store_ext.clear();
    close_all_files();
  });
  hand_off(kPostingProgram);
}

void InternalJob::show_title() {
  color_pair(1);
  screen().cls();
  color_pair(2);
  screen().print(title_line(store_ext_));
  color_pair(1);
}

void InternalJob::offer_menu() {
  const int chosen = select_item(screen(), keyboard(), block(), windows_, kMenuItems, kCentred);
  if (chosen == kMenuRecalculateFinancial) block().recalc_request = 1;
  if (chosen == kMenuExit) {
    close_all_files();
    hand_off(kMenuExitProgram);
  }
}

void InternalJob::post_totals() {
  pos_ = std::make_unique<storefiles::PosTotals>(*files_, block().data_dir, store_ext_,
                                                 storefiles::PossubForm::InternalTotals);
  // All or nothing: a total the file cannot take stops the run before the
  // first is written, so that the posting never sees half a run.
  std::vector<storefiles::PosTotals::Posting> postings;
  for (int r = 1; r <= kTotalsUsed; ++r) {
    const InternalTotal& t = table_[static_cast<std::size_t>(r - 1)];
    if (!t.switched_off()) postings.push_back({t.name, t.total});
  }
  pos_->check_postings(postings);
  for (int r = 1; r <= kTotalsUsed; ++r) {
    const InternalTotal& t = table_[static_cast<std::size_t>(r - 1)];
    if (t.switched_off()) continue;
    std::string name = t.name;
    float count = 0;
    double amount = t.total;
    std::string mode = " ";
    pos_->possub(name, count, amount, mode);
  }
}

void InternalJob::report_failed_formulas() {
  auto* diagnostics = env().diagnostics;
  if (diagnostics == nullptr) return;
  for (int r = 1; r <= kTotalsUsed; ++r) {
    const InternalTotal& t = table_[static_cast<std::size_t>(r - 1)];
    for (const auto& [what, failure] :
         {std::pair{"value formula", t.value_failure}, {"condition", t.condition_failure}}) {
      if (failure == formula::Failure::None) continue;
      diagnostics->notice("store " + store_ext_ + ": internal total " + std::to_string(r) + " " + t.name + ": the " +
                          what + " failed (" + formula::describe(failure) + "); it counts as 0");
    }
  }
}

int run_internal_job(platform::Env& env, Block& block) {
  InternalJob job(env, block);
  return run_job(job);
}

}  // namespace kv::internal
