// The calculation of the internal totals: for each of the four store files
// in turn, the totals defined on it are collected, their formulas compiled
// once into one slot table, and the file is read once, every record
// refilling the variables and adding each total's value where its
// condition holds.
#pragma once

#include <string>

#include "internal/progress_box.h"
#include "internal/totals_table.h"
#include "platform/files/files.h"

namespace kv::internal {

struct StoreFiles {
  platform::FileSystem& fs;
  std::string data_dir;
  std::string store_ext;
};

// Adds into the running totals of entries 1-50; a formula that fails counts
// as 0 and its total keeps the first failure, an arithmetic overflow is a
// RunError for the job's trap.
void calculate_totals(TotalsTable& table, const StoreFiles& files, ProgressBox& progress);

}  // namespace kv::internal
