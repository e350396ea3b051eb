/*
 * Adds up the hours and labour cost of the employee time records, by employee and by job code, and
 * appends the lines to the day. The index gives the length and number of the records; the time
 * file is then cut by that length, each record decoded, and its hours priced with rates gathered
 * beforehand from the payroll file. When the time file, the index or a usable index entry is
 * missing, the day is left as it was.
 */
#include "report/labour_reader.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/fixed_text.h"
#include "storefiles/layout.h"
#include "storefiles/store_file.h"
#include "storefiles/table_index.h"

namespace kv::night {
namespace {

constexpr int kEmployeeTable = 33;
using storefiles::kPayrollFile;
namespace payroll = storefiles::payroll_fields;
constexpr std::int64_t kPayrollCapacity = 500;

// Decimal digits up to the first character that is not one, as the register
// writes its number fields.
double digits_of(std::string_view text) {
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The 10-character employee number field: its digits, zeros in front up to
// 10, the first 9 kept, as the payroll file keys its records.
double employee_number(std::string_view field) {
  std::string digits;
  for (char c : field)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  // The tenth digit is dropped: "12345" is padded to 0000012345, of which 000001234 is kept,
  // giving 1234.
  return digits_of(std::string_view(digits).substr(0, 9));
}

struct EmployeeTime {
  double number = 0;
  std::array<double, 3> job_codes{};
  std::array<double, 3> hours{};
};

// Characters first..last (from 1) of a record; what lies past its end reads
// as nothing.
std::string_view chars(std::string_view record, int first, int last) {
  const auto from = static_cast<std::size_t>(first - 1);
  if (from >= record.size()) return {};
  return record.substr(from, static_cast<std::size_t>(last - first + 1));
}

bool read_employee(std::string_view record, int length, EmployeeTime& e) {
  // In this layout the job codes have two digits and the time is two digits of hours and two of
  // minutes, so 0730 gives 7.5.
  if (length == 25) {
    e.number = employee_number(chars(record, 3, 12));
    for (int j = 0; j < 3; ++j) {
      e.job_codes[j] = digits_of(chars(record, 13 + 2 * j, 14 + 2 * j));
      const int at = 19 + 4 * j;
      e.hours[j] = digits_of(chars(record, at, at + 1)) + digits_of(chars(record, at + 2, at + 3)) / 60.0;
    }
    return true;
  }
  // Longer records start the number two characters later, have four-digit job codes, and give the
  // time as four digits of hours and two of hundredths: 000750 is 7.5.
  if (length > 25) {
    e.number = employee_number(chars(record, 5, 14));
    for (int j = 0; j < 3; ++j) {
      e.job_codes[j] = digits_of(chars(record, 15 + 4 * j, 18 + 4 * j));
      const int at = 27 + 6 * j;
      e.hours[j] = digits_of(chars(record, at, at + 3)) + digits_of(chars(record, at + 4, at + 5)) / 100.0;
    }
    return true;
  }
  return false;
}

struct PayrollEntry {
  std::string name;
  std::array<double, 3> rates{};
};

// The keys are doubles but hold whole numbers, and those looked up have nine digits at most, which
// a double holds exactly, so finding them by equality works. A missing payroll file gives an empty
// map.
std::map<double, PayrollEntry> payroll_of(HeldStoreFiles& files) {
  std::map<double, PayrollEntry> out;
  auto held = files.layout_file(kPayrollFile);
  if (!held) return out;
  auto& file = *held;
  for (std::int64_t r = 1; r <= file.record_count() && r <= kPayrollCapacity; ++r) {
    file.read(r);
    const double number = digits_of(trimmed_field(file.text(payroll::kEmployeeNumber)));
    // An empty or non-numeric field reads as 0 and is passed over. Of several records with one
    // number the first is kept.
    if (number == 0 || out.count(number)) continue;
    out[number] = {std::string(trimmed_field(file.text(payroll::kEmployeeName))),
                   {file.single(payroll::kRateJob1), file.single(payroll::kRateJob1 + 1),
                    file.single(payroll::kRateJob1 + 2)}};
  }
  return out;
}

std::string whole_text(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

void read_labour(HeldStoreFiles& files, KeptDay& day) {
  if (!files.exists("dat033")) return;
  const auto index = files.records("KVDINDX", storefiles::kIndexRecordLength);
  if (!index) return;
  std::array<char, storefiles::kIndexRecordLength> index_record{};
  // The entry of a table sits one record past its number, so table 33 is read from record 34.
  index->read(kEmployeeTable + 1, index_record.data());
  const storefiles::TableEntry entry = storefiles::parse_index_record(index_record.data());
  const int length = static_cast<int>(entry.record_length);
  const auto records = static_cast<std::int64_t>(entry.record_count);
  if (length < 25 || records < 1) return;
  const std::string* text = files.bytes("dat033");
  if (!text) return;
  const auto payroll = payroll_of(files);
  // A record takes two characters of text for each unit of the index's length: 25 there means 50
  // here.
  const auto record_chars = static_cast<std::size_t>(2 * length);
  std::map<double, LabourLine> jobs;
  // Ends at the record count or at the end of the text, whichever comes first. The last record may
  // be cut short; its missing characters then read as nothing.
  for (std::int64_t r = 0; r < records && static_cast<std::size_t>(r) * record_chars < text->size(); ++r) {
    const std::string_view record =
        std::string_view(*text).substr(static_cast<std::size_t>(r) * record_chars, record_chars);
    EmployeeTime e;
    if (!read_employee(record, length, e)) continue;
    // An employee without a payroll entry still counts with the hours worked, under an empty name
    // and at a rate of 0.
    const auto found = payroll.find(e.number);
    LabourLine person{whole_text(e.number), found != payroll.end() ? found->second.name : "", 0, 0};
    for (std::size_t j = 0; j < 3; ++j) {
      // Skipping unused slots here also keeps them from creating a job line without hours.
      if (e.hours[j] == 0) continue;
      // The rate goes by the slot's position, not by the job code: the second job of the record
      // takes the second rate.
      const double rate = found != payroll.end() ? found->second.rates[j] : 0;
      const double cost = e.hours[j] * rate;
      person.hours += e.hours[j];
      person.cost += cost;
      LabourLine& job = jobs[e.job_codes[j]];
      job.key = whole_text(e.job_codes[j]);
      job.hours += e.hours[j];
      job.cost += cost;
    }
    if (person.hours != 0) day.labour_by_employee.push_back(std::move(person));
  }
  // The map is ordered by job code, so these lines come out in ascending order, while the
  // employees keep the order of the file.
  for (auto& [code, line] : jobs) day.labour_by_job.push_back(std::move(line));
}

}  // namespace kv::night
