/*
 * Converts 42-byte field definition records between raw bytes and FieldDefinition, and fills a
 * file that has no records yet with a starting set. The offsets at the top are shared by decoding
 * and encoding, so both follow one layout. Creation runs from a field number through a name lookup
 * to a definition, and the file class then writes the definitions in field order.
 */
#include "storefiles/definition_file.h"

#include <cstring>
#include <vector>

#include "base/fixed_text.h"
#include "storefiles/mbf.h"

namespace kv::storefiles {

namespace {
// The slices follow one another without a gap: 20 + 1 + 1 + 10 + 4 + 6 = 42, the record length.
// Changing one width moves the offsets after it.
constexpr std::size_t kNameOffset = 0, kNameLength = 20;
constexpr std::size_t kFlagOffset = 20;
constexpr std::size_t kSignOffset = 21;
constexpr std::size_t kReferenceOffset = 22, kReferenceLength = 10;
constexpr std::size_t kPercentageOffset = 32;
constexpr std::size_t kSpareOffset = 36, kSpareLength = 6;

// Both the full encoder and the single-field rewrite store the percentage through here, so its
// place and MBF format cannot drift apart.
void put_percentage(char* record, float percentage) {
  const auto bytes = mbf::from_single(percentage);
  std::memcpy(record + kPercentageOffset, bytes.data(), bytes.size());
}

struct NamedField {
  int field;
  const char* name;
};

// The standard meanings of a new file's fields; all others are "undefined".
constexpr NamedField kCreatedNames[] = {
    {1, "NET SALES"},
    {2, "DEPOSIT"},
    {5, "TRANSACTION COUNT"},
    {6, "AVERAGE SALE"},
    {7, "TOTAL PAID INS"},
    {8, "CHANGE FUND"},
    {9, "OVER RING DOLLARS"},
    {10, "OVER RING COUNT"},
    {11, "SALES TAX"},
    {12, "FOOD COST"},
    {13, "WASTE DOLLARS"},
    {14, "WASTE COUNT"},
    {15, "DISCOUNT (CREW)"},
    {16, "DISCOUNT MANAGER"},
    {17, "DISCOUNT (A) DOLLARS"},
    {18, "DISCOUNT (A) COUNT"},
    {19, "DISCOUNT (B) DOLLARS"},
    {20, "DISCOUNT (C) COUNT"},
    {21, "PAID OUT (#1)"},
    {22, "PAID OUT (#2)"},
    {23, "PAID OUT (#3)"},
    {24, "PAID OUT (#4)"},
    {26, "LABOR HOURS"},
    {27, "LABOR DOLLARS"},
    {28, "DRIVE THROUGH $"},
    {29, "PROJECTED VOLUME"},
    {31, "LABOR VARIANCE"},
    {35, "PROMO DOLLAR"},
    {36, "PROMO COUNT"},
    {85, "CASH OVER/SHORT"},
};
}  // namespace

// Texts keep their padding: a name comes back as 20 characters, trailing spaces included.
FieldDefinition decode_definition(const char* record) {
  FieldDefinition d;
  d.name.assign(record + kNameOffset, kNameLength);
  d.over_short_flag = record[kFlagOffset];
  d.over_short_sign = record[kSignOffset];
  d.reference.assign(record + kReferenceOffset, kReferenceLength);
  d.percentage = mbf::to_single(reinterpret_cast<const std::uint8_t*>(record + kPercentageOffset));
  d.spare.assign(record + kSpareOffset, kSpareLength);
  return d;
}

void encode_definition(const FieldDefinition& d, char* record) {
  put_fixed(record + kNameOffset, kNameLength, d.name);
  record[kFlagOffset] = d.over_short_flag;
  record[kSignOffset] = d.over_short_sign;
  put_fixed(record + kReferenceOffset, kReferenceLength, d.reference);
  put_percentage(record, d.percentage);
  put_fixed(record + kSpareOffset, kSpareLength, d.spare);
}

// Searches the table from the top. Numbers it leaves out, such as 3, 4 and 25, fall through to
// "undefined", as does a number outside 1-85.
std::string created_field_name(int field) {
  for (const auto& named : kCreatedNames) {
    if (named.field == field) return named.name;
  }
  return "undefined";
}

// Only the name is set; flag, sign, reference, percentage and spare keep the struct defaults. The
// name is not padded yet, so this value does not compare equal to the same record after encoding
// and decoding.
FieldDefinition created_definition(int field) {
  FieldDefinition d;
  d.name = created_field_name(field);
  return d;
}

void DefinitionFile::write_percentage(std::int64_t record, float percentage) {
  rewrite(record, [&](char* bytes) { put_percentage(bytes, percentage); });
}

bool DefinitionFile::ensure_created() {
  if (record_count() >= 1) return false;
  std::vector<FieldDefinition> all;
  // The order matters: the record number is the field number, so field 1 must come first.
  for (int f = 1; f <= kCreatedDefinitions; ++f) all.push_back(created_definition(f));
  write_from_start(all);
  return true;
}

}  // namespace kv::storefiles
