/*
 * Converts the job state block to a flat list of texts and back, and each text to and from a
 * fixed-length record. Nothing in a record names its item, so position alone ties the two:
 * saved_texts, restored_block and saved_item_key must all walk scalars, store table and flags in
 * the same order. A change to the block's items therefore shifts the records and has to agree with
 * kSaveRecords.
 */
#include "door/save_file.h"

#include <type_traits>
#include <variant>

#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "frame/block_items.h"

namespace kv::door {

namespace {

constexpr int kFirstStoreRow = 1;
constexpr int kFirstStoreField = 1;
constexpr int kFirstFlag = 1;

}  // namespace

std::vector<Text> saved_texts(const Block& block) {
  std::vector<Text> texts;
  texts.reserve(kSaveRecords);
  for (const BlockItem& item : block_items()) {
    std::visit(
        [&](auto member) {
          const auto& value = block.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Text>) {
            texts.push_back(value);
          } else {
            texts.push_back(str_single(static_cast<float>(value)));
          }
        },
        item.member);
  }
  for (int row = kFirstStoreRow; row < kStoreRows; ++row) {
    for (int field = kFirstStoreField; field < kStoreFields; ++field) texts.push_back(block.store_table[row][field]);
  }
  for (int entry = kFirstFlag; entry < kPolledFlags; ++entry) texts.push_back(block.polled_flags[entry]);
  return texts;
}

Block restored_block(const Block& base, const std::vector<Text>& texts) {
  // Checked once here, because the loops below index texts without a check of their own.
  if (texts.size() != static_cast<std::size_t>(kSaveRecords)) throw RunError(kInputPastEnd, "save file records");
  // The work is done on a copy, so a number that fails to convert throws before the caller's block
  // has changed.
  Block block = base;
  std::size_t next = 0;
  for (const BlockItem& item : block_items()) {
    const Text& text = texts[next++];
    std::visit(
        [&](auto member) {
          auto& value = block.*member;
          using Value = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<Value, Text>) {
            value = text;
          } else if constexpr (std::is_same_v<Value, Integer>) {
            value = to_integer(val(text));
          } else {
            value = to_single(val(text));
          }
        },
        item.member);
  }
  for (int row = kFirstStoreRow; row < kStoreRows; ++row) {
    for (int field = kFirstStoreField; field < kStoreFields; ++field) block.store_table[row][field] = texts[next++];
  }
  for (int entry = kFirstFlag; entry < kPolledFlags; ++entry) block.polled_flags[entry] = texts[next++];
  return block;
}

std::string saved_item_key(int record) {
  const auto& items = block_items();
  const int scalars = static_cast<int>(items.size());
  const int store_fields = (kStoreRows - kFirstStoreRow) * (kStoreFields - kFirstStoreField);
  if (record < 1 || record > kSaveRecords) throw RunError(kBadRecordNumber, "save file record");
  if (record <= scalars) return std::string(items[record - 1].key);
  // From here the index counts from 0 within the store table. With 59 scalars and 11 fields a row,
  // record 71 has index 11, which is row 2, field 1; record 412 has index 352, one past the
  // table's 32 rows, and becomes flag 1.
  int index = record - scalars - 1;
  if (index < store_fields) {
    const int per_row = kStoreFields - kFirstStoreField;
    return "store_table[" + std::to_string(kFirstStoreRow + index / per_row) + "][" +
           std::to_string(kFirstStoreField + index % per_row) + "]";
  }
  index -= store_fields;
  return "polled_flags[" + std::to_string(kFirstFlag + index) + "]";
}

std::string encode_record(std::string_view text) {
  if (text.size() > kSavedTextLength) throw RunError(kStringTooLong, "save file text");
  std::string record(kSaveRecordLength, ' ');
  // The limit of 50 checked above lets the length fit in one byte.
  record[0] = static_cast<char>(text.size());
  record.replace(1, text.size(), text);
  return record;
}

std::optional<Text> decode_record(std::string_view record) {
  // Read as unsigned, so that a byte of 128 or more counts as too long and not as a negative
  // length. An empty record makes at() throw instead of giving nullopt.
  const auto length = static_cast<unsigned char>(record.at(0));
  if (length > kSavedTextLength || record.size() < kSaveRecordLength) return std::nullopt;
  return Text(record.substr(1, length));
}

}  // namespace kv::door
