// The door's save file "savecom": the whole job state block as 511 records
// of 51 bytes (a length byte, then the text padded with spaces to 50), so
// that the block outlives the suite while the operator is in the shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/block.h"

namespace kv::door {

constexpr const char* kSaveFileName = "savecom";
constexpr std::size_t kSaveRecordLength = 51;
constexpr std::size_t kSavedTextLength = kSaveRecordLength - 1;
constexpr int kSaveRecords = 511;

// The block's items as the save file holds them, in record order: the 59
// scalars, the store table rows 1-32 with fields 1-11, the polled-table
// flags 1-100. Numbers and integers in number style.
std::vector<Text> saved_texts(const Block& block);

// The block with every saved item taken from `texts` (record order); what
// the save file does not hold (row 0, field 0, entry 0) is kept from `base`.
// Numbers are read back as decimal numbers, integers to the nearest whole
// number; a value out of range is RunError(6).
Block restored_block(const Block& base, const std::vector<Text>& texts);

// The block item a record (1-511) holds, by its block file key:
// "run_state", "store_table[1][1]", "polled_flags[100]".
std::string saved_item_key(int record);

// One record for a text of at most 50 characters.
std::string encode_record(std::string_view text);
// The text of one record: its first n characters, n from the length byte.
// nullopt when the length byte claims more than 50.
std::optional<Text> decode_record(std::string_view record);

}  // namespace kv::door
