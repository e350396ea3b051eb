// The current record of a selected store file as the formula engine sees
// it: each field by its type code, text fields as their bytes, binary ones
// as their stored numbers.
#pragma once

#include "formula/variables.h"
#include "storefiles/store_file.h"

namespace kv::internal {

class StoreRecordFields : public formula::RecordFields {
 public:
  explicit StoreRecordFields(const storefiles::StoreFile& file) : file_(file) {}
  formula::Field field(int number) const override;

 private:
  const storefiles::StoreFile& file_;
};

}  // namespace kv::internal
