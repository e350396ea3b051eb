// The invoice file KVDINVO (200-byte records) and the projection history
// KVDHIST (text lines), as far as the closing job reads them: the programs
// that write them lie outside the suite. An invoice record's first character
// (position 1) is its flag, "D" marking an invoice to drop; positions 2-7 hold
// its date as MMDDYY; the other 193 bytes are carried as they are. A history
// line begins with its date as MMDDYY.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::storefiles {

constexpr std::size_t kInvoiceRecordLength = 200;
constexpr char kInvoiceDropFlag = 'D';
constexpr std::size_t kInvoiceDateAt = 1;   // byte offset of MMDDYY
constexpr std::size_t kDateTextLength = 6;  // MMDDYY

inline char invoice_flag(std::string_view record) { return record.empty() ? '\0' : record[0]; }
inline std::string_view invoice_date_text(std::string_view record) {
  return record.size() <= kInvoiceDateAt ? std::string_view() : record.substr(kInvoiceDateAt, kDateTextLength);
}

// The records the closing job processes: the whole number nearest to the
// file length / 200 (a last record of 100 bytes or more counts, the missing
// bytes read as zero bytes).
inline std::int64_t invoice_record_count(std::uint64_t file_length) {
  return static_cast<std::int64_t>((file_length + kInvoiceRecordLength / 2) / kInvoiceRecordLength);
}

// The first six characters of a history line (fewer when it is shorter).
inline std::string_view history_date_text(std::string_view line) { return line.substr(0, kDateTextLength); }

}  // namespace kv::storefiles
