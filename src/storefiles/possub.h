// POSSUB: posts a named total into the POS totals file KVDPOS. The names of
// the file's records are loaded once per run into a name index that gives
// each name its record number in the file; a total is found by name,
// created when it is new (after the last total, over a placeholder record
// at the end), and its count and amount are replaced or added to.
//
// The four arguments are the caller's own variables and are changed: the
// name is padded to 20 characters, the amount adjusted, and after an update
// of an existing total the caller's count and amount become 0, the posting
// mode empty text and the name a single space. So a mode given once lasts
// only until the first update of an existing total.
#pragma once

#include <cstdint>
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
  std::size_t entry_count() const { return names_; }
  struct Posting {
    std::string name;
    double amount = 0;
  };
  // What possub would fail on for these postings, found before any of them
  // is written: an amount the file cannot hold is RunError(6), more names
  // than the index holds RunError(9). Loads the index.
  void check_postings(const std::vector<Posting>& postings);

 private:
  void load();
  // The amount as the file gets it: nudged or rounded by the form.
  double stored_amount(double amount) const;

  platform::FileSystem& fs_;
  std::string data_dir_;
  std::string store_ext_;
  PossubForm form_;
  bool loaded_ = false;
  std::size_t names_ = 0;  // indexed names, at most kPosNameCapacity
  // The first record of each name: the same answer as a search of the
  // file's names from record 1 upwards, without the search.
  std::unordered_map<std::string, std::int64_t> first_record_;
  std::int64_t next_record_ = 1;  // where a new name goes
  std::unique_ptr<storefiles::PosFile> file_;
};

// Whole cents, halves away from zero: (amount + 0.005 × sign) × 100, the
// fraction dropped, / 100.
double round_to_cents(double amount);

}  // namespace kv::storefiles
