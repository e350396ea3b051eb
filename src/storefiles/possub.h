// POSSUB: posts a named total into the POS totals file KVDPOS. The names of
// the file's records are loaded once per run into a name index whose
// positions are the record numbers; a total is found by name, created when
// it is new, and its count and amount are replaced or added to.
//
// The four arguments are the caller's own variables and are changed: the
// name is padded to 20 characters, the amount adjusted, and after an update
// of an existing total the caller's count and amount become 0, the posting
// mode empty text and the name a single space. So a mode given once lasts
// only until the first update of an existing total.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/pos_file.h"

namespace kv::storefiles {

constexpr std::size_t kPosNameCapacity = 1000;

enum class PossubForm {
  Conversion,      // the register table conversion: the amount gets + 0.00001
  InternalTotals,  // the internal totals job: an empty name does nothing, the
                   // amount is rounded to whole cents, halves away from zero
};

class PosTotals {
 public:
  PosTotals(platform::FileSystem& fs, std::string data_dir, std::string store_ext,
            PossubForm form = PossubForm::Conversion);

  // Posting mode "A" adds to the stored values, "R" closes the file and
  // forgets the index, anything else replaces. More than 1000 names in the
  // index is RunError(9).
  void possub(std::string& name, float& count, double& amount, std::string& mode);

  // Closes the file and forgets the index (the job's close of all files).
  void close();
  bool loaded() const { return loaded_; }
  std::size_t entry_count() const { return names_.size(); }

 private:
  void load();

  platform::FileSystem& fs_;
  std::string data_dir_;
  std::string store_ext_;
  PossubForm form_;
  bool loaded_ = false;
  std::vector<std::string> names_;  // position p (from 0) holds the name of record p + 1
  // The first position of each name: the same answer as a search of the
  // index from position 1 upwards, without the search.
  std::unordered_map<std::string, std::size_t> first_position_;
  std::unique_ptr<storefiles::PosFile> file_;
};

// Whole cents, halves away from zero: (amount + 0.005 × sign) × 100, the
// fraction dropped, / 100.
double round_to_cents(double amount);

}  // namespace kv::storefiles
