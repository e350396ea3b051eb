#include "storefiles/possub.h"

#include <cmath>
#include <unordered_set>

#include "base/fixed_text.h"
#include "base/run_error.h"
#include "storefiles/mbf.h"
#include "storefiles/store_path.h"
#include "storefiles/whole_file.h"

namespace kv::storefiles {
namespace {

constexpr std::size_t kNameLength = 20;
// The single-precision constant added to every amount posted by the
// conversion (9.99999974737875E-06 once widened).
constexpr float kAmountNudge = 0.00001f;

// Only the placeholder itself: a register total whose name merely holds
// these words is a total like any other.
bool is_placeholder(const std::string& name) { return name == fixed_width(kPosPlaceholderName, kNameLength); }

}  // namespace

double round_to_cents(double amount) {
  const double sign = amount > 0 ? 1.0 : (amount < 0 ? -1.0 : 0.0);
  return std::trunc((amount + 0.005 * sign) * 100.0) / 100.0;
}

PosTotals::PosTotals(platform::FileSystem& fs, std::string data_dir, std::string store_ext, PossubForm form)
    : fs_(fs), data_dir_(std::move(data_dir)), store_ext_(std::move(store_ext)), form_(form) {}

void PosTotals::load() {
  loaded_ = true;
  first_record_.clear();
  next_record_ = 1;
  const std::string path = storefiles::store_file_path(data_dir_, "KVDPOS", store_ext_);
  file_ = std::make_unique<storefiles::PosFile>(fs_, path);
  // The names are read once, the whole file in one go.
  // Every total is addressed by its own record number; a placeholder is
  // not indexed, and one at the end of the file is taken by the next new
  // name.
  std::int64_t number = 0;
  for (const auto& record : whole_records(fs_, path, storefiles::kPosRecordLength, kPosNameCapacity + 1)) {
    ++number;
    storefiles::PosTotal total = storefiles::decode_pos_record(record.data());
    if (is_placeholder(total.name)) continue;
    if (names_ == kPosNameCapacity) throw RunError(kSubscriptOutOfRange, "more than 1000 POS totals");
    ++names_;
    first_record_.emplace(std::move(total.name), number);
    next_record_ = number + 1;
  }
}

double PosTotals::stored_amount(double amount) const {
  return form_ == PossubForm::Conversion ? amount + static_cast<double>(kAmountNudge) : round_to_cents(amount);
}

void PosTotals::check_postings(const std::vector<Posting>& postings) {
  if (!loaded_) load();
  std::unordered_set<std::string> new_names;
  for (const Posting& p : postings) {
    if (form_ == PossubForm::InternalTotals && p.name.empty()) continue;
    const std::string name = fixed_width(p.name, kNameLength);
    try {
      mbf::from_double(stored_amount(p.amount));
    } catch (const RunError& e) {
      throw RunError(e.number(), "POS total " + name + ": amount too large for the file");
    }
    if (!first_record_.contains(name)) new_names.insert(name);
  }
  if (names_ + new_names.size() > kPosNameCapacity) throw RunError(kSubscriptOutOfRange, "more than 1000 POS totals");
}

void PosTotals::close() {
  file_.reset();
  names_ = 0;
  first_record_.clear();
  next_record_ = 1;
  loaded_ = false;
}

void PosTotals::possub(std::string& name, float& count, double& amount, std::string& mode) {
  if (form_ == PossubForm::InternalTotals && name.empty()) return;
  name = fixed_width(name, kNameLength);
  amount = stored_amount(amount);
  if (!loaded_) load();
  if (mode == "R") {
    close();
    return;
  }
  const auto found = first_record_.find(name);
  if (found == first_record_.end()) {
    if (names_ == kPosNameCapacity) throw RunError(kSubscriptOutOfRange, "more than 1000 POS totals");
    // Indexed once written: a total the file refused is not there.
    file_->write(next_record_, storefiles::PosTotal{name, count, amount});
    ++names_;
    first_record_.emplace(name, next_record_++);
    return;
  }
  const std::int64_t record = found->second;
  storefiles::PosTotal stored = file_->read(record);
  if (mode == "A") {
    count = stored.count + count;
    amount = stored.amount + amount;
  }
  stored.count = count;
  stored.amount = amount;
  file_->write(record, stored);  // the stored name bytes go back as they were
  count = 0;
  amount = 0;
  mode.clear();
  name = " ";
}

}  // namespace kv::storefiles
