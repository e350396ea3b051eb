// kvfinsetup: writes a store's field definition file KVDDFINA and field
// instruction file KVDDFINB from a readable set-up text, so that a store can
// be posted without the menu's set-up screens.
//
//   kvfinsetup --data-dir DIR --ext EXT SETUP
//
// SETUP holds one statement a line; "#" not followed by a digit starts a
// comment:
//
//   field N "NAME" [os=Y|N] [sign=D|+] [pct=P]
//   post  N +|- A|C TOTAL
//
// "field" changes definition record N (1-85) of the standard definition file
// (the file a posting job creates): its name, its over/short flag and sign
// and its percentage. "post" adds an instruction: POS total TOTAL, its
// amount (A) or count (C), added (+) or subtracted (-) into field N. TOTAL
// is "#R" for POS record R, or a name in double quotes as the conversion
// posts it ("NET SALES 3"); a name ending in "*" takes the first total whose
// name begins with the text before it. Names are looked up in the store's
// POS totals file KVDPOS, which must hold them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "storefiles/definition_file.h"
#include "storefiles/instruction_file.h"
#include "storefiles/pos_file.h"

namespace kv::tools {

struct FinSetup {
  std::vector<storefiles::FieldDefinition> definitions;  // 85 records
  std::vector<storefiles::Instruction> instructions;
};

// Parses the set-up text against the POS total names (index 0 = record 1).
// Throws std::invalid_argument naming the line for a malformed statement or
// a total not in the list.
FinSetup parse_fin_setup(const std::string& text, const std::vector<std::string>& pos_names);

int run_kvfinsetup(platform::FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace kv::tools
