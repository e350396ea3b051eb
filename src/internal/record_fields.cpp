/*
 * Hands the fields of a store file's current record to the formula engine, with the type code
 * choosing between raw bytes and a number. It holds only a reference, so the file must outlive it.
 */
#include "internal/record_fields.h"

namespace kv::internal {

formula::Field StoreRecordFields::field(int number) const {
  using storefiles::FieldType;
  const storefiles::FieldBytes bytes = file_.field(number);
  switch (bytes.type) {
    case FieldType::Text:
      return {formula::FieldKind::Text, bytes.bytes, 0};
    case FieldType::NumberText:
      return {formula::FieldKind::NumberText, bytes.bytes, 0};
    case FieldType::Integer:
      return {formula::FieldKind::Integer, {}, static_cast<double>(file_.integer(number))};
    case FieldType::Single:
      return {formula::FieldKind::Single, {}, static_cast<double>(file_.single(number))};
    case FieldType::Double:
      return {formula::FieldKind::Double, {}, file_.double_number(number)};
    case FieldType::None:
      break;
  }
  // A field without a type gives a default-made Field.
  return {};
}

}  // namespace kv::internal
