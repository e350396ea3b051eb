#include "storefiles/possub.h"

#include <cmath>

#include "base/fixed_text.h"
#include "base/run_error.h"
#include "storefiles/store_path.h"
#include "storefiles/whole_file.h"

namespace kv::storefiles {
namespace {

constexpr std::size_t kNameLength = 20;
// The single-precision constant added to every amount posted by the
// conversion (9.99999974737875E-06 once widened).
constexpr float kAmountNudge = 0.00001f;

bool is_placeholder(const std::string& name) { return name.find("file not") != std::string::npos; }

}  // namespace

double round_to_cents(double amount) {
  const double sign = amount > 0 ? 1.0 : (amount < 0 ? -1.0 : 0.0);
  return std::trunc((amount + 0.005 * sign) * 100.0) / 100.0;
}

PosTotals::PosTotals(platform::FileSystem& fs, std::string data_dir, std::string store_ext, PossubForm form)
    : fs_(fs), data_dir_(std::move(data_dir)), store_ext_(std::move(store_ext)), form_(form) {}

void PosTotals::load() {
  loaded_ = true;
  names_.clear();
  first_position_.clear();
  names_.reserve(kPosNameCapacity);
  const std::string path = storefiles::store_file_path(data_dir_, "KVDPOS", store_ext_);
  file_ = std::make_unique<storefiles::PosFile>(fs_, path);
  // The names are read once, the whole file in one go.
  for (const auto& record : whole_records(fs_, path, storefiles::kPosRecordLength, kPosNameCapacity + 1)) {
    storefiles::PosTotal total = storefiles::decode_pos_record(record.data());
    if (is_placeholder(total.name)) continue;
    if (names_.size() == kPosNameCapacity) throw RunError(kSubscriptOutOfRange, "more than 1000 POS totals");
    first_position_.emplace(total.name, names_.size());
    names_.push_back(std::move(total.name));
  }
}

void PosTotals::close() {
  file_.reset();
  names_.clear();
  first_position_.clear();
  loaded_ = false;
}

void PosTotals::possub(std::string& name, float& count, double& amount, std::string& mode) {
  if (form_ == PossubForm::InternalTotals && name.empty()) return;
  name = fixed_width(name, kNameLength);
  if (form_ == PossubForm::Conversion) {
    amount += static_cast<double>(kAmountNudge);
  } else {
    amount = round_to_cents(amount);
  }
  if (!loaded_) load();
  if (mode == "R") {
    close();
    return;
  }
  const auto found = first_position_.find(name);
  if (found == first_position_.end()) {
    if (names_.size() == kPosNameCapacity) throw RunError(kSubscriptOutOfRange, "more than 1000 POS totals");
    first_position_.emplace(name, names_.size());
    names_.push_back(name);
    file_->write(static_cast<std::int64_t>(names_.size()), storefiles::PosTotal{name, count, amount});
    return;
  }
  const auto record = static_cast<std::int64_t>(found->second + 1);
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
