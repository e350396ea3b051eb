/*
 * Converts the 221-byte internal total definitions between raw bytes and strings. Each text is
 * described by one offset and length pair, which the reading and the writing helper both take, so
 * the two directions use the same places.
 */
#include "storefiles/internal_definition_file.h"

#include "base/fixed_text.h"

namespace kv::storefiles {
namespace {

struct TextField {
  std::size_t offset, length;
};
constexpr std::size_t kCodeOffset = 0;
// Each offset is the previous offset plus its length: 1 + 10 = 11, 11 + 50 = 61, and so on to 211
// + 10 = 221, the full record.
constexpr TextField kName{1, 10}, kSelection{11, 50}, kDescription{61, 50}, kValue{111, 50}, kCondition{161, 50},
    kSpare{211, 10};

// Trailing spaces stay in the result, so a decoded text has its full width even when the field is
// blank.
std::string get(const char* record, TextField f) { return std::string(record + f.offset, f.length); }

void put(char* record, TextField f, const std::string& value) { put_fixed(record + f.offset, f.length, value); }

}  // namespace

InternalDefinition decode_internal_definition(const char* record) {
  InternalDefinition d;
  d.file_code = record[kCodeOffset];
  d.name = get(record, kName);
  d.selection = get(record, kSelection);
  d.description = get(record, kDescription);
  d.value_formula = get(record, kValue);
  d.condition_formula = get(record, kCondition);
  d.spare = get(record, kSpare);
  return d;
}

void encode_internal_definition(const InternalDefinition& d, char* record) {
  record[kCodeOffset] = d.file_code;
  put(record, kName, d.name);
  put(record, kSelection, d.selection);
  put(record, kDescription, d.description);
  put(record, kValue, d.value_formula);
  put(record, kCondition, d.condition_formula);
  put(record, kSpare, d.spare);
}

}  // namespace kv::storefiles
