// The table 5 print utility, the conversion program's mode for run state 0:
// asks for a store number, a drive letter and whether to print, then lists
// the descriptors of that store's register table 5 with their amounts and
// counts on the screen (and the printer).
#pragma once

#include <string>

#include "frame/job.h"

namespace kv::convert {

constexpr const char* kStorePrompt = "    Enter 3 digit store number : ";
constexpr const char* kDrivePrompt = "    Enter disk drive letter    : ";
constexpr const char* kPrinterPrompt = "    Enter 'y' for printer      : ";
constexpr const char* kListingPicture = "  #### \\              \\ $###,###.##  #####";

// The store extension of a store number answer: the last three characters
// of (its value + 1000) in number style ("5" gives "005").
std::string utility_store_ext(const std::string& answer);

// Runs the utility inside the job's trap; the caller ends the program.
void run_table5_utility(Job& job);

}  // namespace kv::convert
