#include "tools/kvdump_close.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "base/run_error.h"
#include "calendar/year_pivot.h"
#include "storefiles/fin_file.h"
#include "storefiles/invoice_file.h"
#include "tools/csv.h"

namespace kv::tools {
namespace {

bool missing(platform::FileSystem& fs, const std::string& path, std::ostream& err) {
  if (fs.exists(path, platform::PathMode::Exact)) return false;
  err << "kvdump: " << path << ": no such file\n";
  return true;
}

std::string mark(char c) {
  if (c == '\0') return {};
  if (c == ',' || c == '"' || c == '\r' || c == '\n') return csv_text(std::string(1, c));
  return std::string(1, c);
}

// The date as the close reads it.
std::string reads_as(std::string_view mmddyy) {
  const auto date = days::parse_mmddyy(mmddyy);
  if (!date) return "unreadable";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

std::string text_or_hex(std::string_view bytes) {
  const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7E;
  });
  if (printable) return csv_text(bytes);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex = "hex:";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    hex += kHex[u >> 4];
    hex += kHex[u & 15];
  }
  return hex;
}

}  // namespace

int dump_invoices(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  if (missing(fs, path, err)) return 1;
  try {
    const std::string file = fs.read_file(path, platform::PathMode::Exact).value_or("");
    out << "record,flag,date,reads_as,rest\n";
    const std::int64_t count = storefiles::invoice_record_count(file.size());
    for (std::int64_t n = 1; n <= count; ++n) {
      std::string record = file.substr(static_cast<std::size_t>(n - 1) * storefiles::kInvoiceRecordLength,
                                       storefiles::kInvoiceRecordLength);
      record.resize(storefiles::kInvoiceRecordLength, '\0');
      const std::string_view date = storefiles::invoice_date_text(record);
      out << n << ',' << mark(storefiles::invoice_flag(record)) << ',' << text_or_hex(date) << ',' << reads_as(date)
          << ','
          << text_or_hex(std::string_view(record).substr(storefiles::kInvoiceDateAt + storefiles::kDateTextLength))
          << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int dump_history(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
  if (missing(fs, path, err)) return 1;
  try {
    auto in = fs.open_input(path, platform::PathMode::Exact);
    out << "record,date,reads_as,line\n";
    std::int64_t n = 0;
    for (std::string line; in->read_line(line);) {
      const std::string_view date = storefiles::history_date_text(line);
      out << ++n << ',' << text_or_hex(date) << ',' << reads_as(date) << ','
          << text_or_hex(std::string_view(line).substr(date.size())) << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int dump_calendar_view(platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err,
                       int around) {
  if (missing(fs, path, err)) return 1;
  try {
    auto file = fs.open_records(path, storefiles::kFinRecordLength, platform::PathMode::Exact);
    const std::int64_t count = std::min<std::int64_t>(file->record_count(), storefiles::kCalendarRecords);
    std::vector<storefiles::FinRecord> days;
    std::int64_t business = 0;  // the last reached day, as the calendar load finds it
    for (std::int64_t n = 1; n <= count; ++n) {
      storefiles::FinRecord::Bytes bytes;
      file->read(n, bytes.data());
      days.emplace_back(bytes);
      if (days.back().status() == storefiles::kStatusReached) business = n;
    }
    out << "record,date,day,period,week,reached,status,period_mark,business\n";
    if (business == 0) {
      err << "kvdump: " << path << ": no reached day in the calendar\n";
      return 1;
    }
    const std::int64_t first = std::max<std::int64_t>(1, business - around);
    const std::int64_t last = std::min<std::int64_t>(count, business + around);
    for (std::int64_t n = first; n <= last; ++n) {
      const storefiles::FinRecord& d = days[static_cast<std::size_t>(n - 1)];
      out << n << ',' << csv_text(d.date_text()) << ',' << csv_text(d.day_name()) << ',' << d.period() << ','
          << d.week() << ',' << mark(d.reached()) << ',' << mark(d.status()) << ',' << mark(d.period_mark()) << ','
          << (n == business ? "<" : "") << '\n';
    }
  } catch (const RunError& e) {
    err << "kvdump: " << path << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

void add_close_dumps(DumpRegistry& registry) {
  registry.add("KVDINVO", dump_invoices);
  registry.add("KVDHIST", dump_history);
  registry.add_view(
      "--calendar",
      [](platform::FileSystem& fs, const std::string& path, std::ostream& out, std::ostream& err) {
        return dump_calendar_view(fs, path, out, err);
      },
      "the calendar entries of KVDFIN around the business day");
}

}  // namespace kv::tools
