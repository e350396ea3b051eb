// Employee time and payroll: table 34 gives the job codes with their hourly
// rates, table 33 one record per employee with up to three job codes and
// the time worked on each. Each employee's payroll record is found (or
// created) by employee number; its name and rates are refreshed and the
// time is added to its hour totals.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/compiled_picture.h"
#include "base/number_style.h"
#include "base/numeric.h"
#include "base/run_error.h"
#include "convert/phases.h"
#include "convert/table_limits.h"
#include "storefiles/layout.h"
#include "storefiles/register_table_file.h"
#include "storefiles/store_file.h"
#include "storefiles/whole_file.h"

namespace kv::convert {
namespace {

namespace pay = storefiles::payroll_fields;

constexpr int kEmployeeTable = 33;
constexpr int kRateCapacity = 400;
constexpr std::int64_t kEmployeeCapacity = 500;
constexpr const char* kRateLimitMessage = "The Job Code Table has exceded the limits of the Program";
constexpr const char* kEmployeePicture = "## \\        \\ ###.## ###.## ###.## ###.## ###.## ###.## ";

struct Rate {
  std::int16_t job_code = 0;
  std::int16_t cents = 0;
};

// Entry 0 is never used; entry 1 always exists, so an empty table still
// compares it. A code given twice takes the rate of its first entry.
struct RateTable {
  std::array<Rate, kRateCapacity + 1> entries{};
  int n = 0;
  std::unordered_map<std::int16_t, std::int16_t> first_cents;  // by job code, once the table is read

  // After the entries are read: each code's first entry, so that the 3
  // lookups of each of up to 500 employees do not search the table.
  void index_codes() {
    first_cents.clear();
    for (int i = 1; i <= std::max(n, 1); ++i) first_cents.emplace(entries[i].job_code, entries[i].cents);
  }

  std::int16_t lookup(double job_code) const {
    // Only a whole number within the 16-bit codes can equal one.
    if (!(job_code >= -32768 && job_code <= 32767) || job_code != std::trunc(job_code)) return 0;
    const auto known = first_cents.find(static_cast<std::int16_t>(job_code));
    return known == first_cents.end() ? 0 : known->second;
  }
};

RateTable load_rates(ConvertRun& run) {
  RateTable rates;
  TableFile table;
  int length = 0;
  int record_count = 0;
  run.stmt(1010, [&] {
    const storefiles::TableEntry entry = run.index().lookup(storefiles::kJobCodeTable);
    length = whole_within(entry.record_length, 0, 255);
    record_count = whole_within(entry.record_count, 0, 32767);
    table = run.open_table(storefiles::kJobCodeTable, 2 * length);
  });
  if (table.records_in_file() < 2) {
    rates.index_codes();
    return rates;
  }
  run.stmt(1020, [&] {
    rates.n = record_count;
    if (rates.n > kRateCapacity) {
      run.printer().write(std::string(kRateLimitMessage) + "\r\n");
      rates.n = kRateCapacity;
    }
  });
  for (int i = 1; i <= rates.n; ++i) {
    const TableRecord record = table.record(i);
    Rate& rate = rates.entries[i];
    // A rate too large for a 16-bit integer is not stored (overflow).
    if (length == 3) {
      run.stmt(1030, [&] { rate.job_code = to_integer(record.digits(1, 2)); });
      run.stmt(1031, [&] { rate.cents = to_integer(record.digits(3, 6)); });
    } else if (length > 3) {
      run.stmt(1032, [&] { rate.job_code = to_integer(record.digits(1, 4)); });
      run.stmt(1033, [&] { rate.cents = to_integer(record.digits(5, 12) / 10); });
    }
    run.stmt(1034, [&] {
      run.show(print_item(static_cast<float>(i)) + print_item(rate.job_code) +
               print_item(static_cast<float>(rate.cents) / 100.0f));
    });
  }
  rates.index_codes();
  return rates;
}

// One employee record of table 33 in either of its layouts.
struct Employee {
  std::string number_field;  // the 10-character employee number field
  std::array<double, 3> job_codes{};
  std::array<float, 3> hours{};
  std::string name;
  std::string raw;  // shown on the screen
};

Employee read_employee(const TableRecord& record, int length) {
  Employee e;
  if (length == 25) {
    e.number_field = record.chars(3, 12);
    for (int j = 0; j < 3; ++j) {
      e.job_codes[j] = record.digits(13 + 2 * j, 14 + 2 * j);
      const int at = 19 + 4 * j;
      e.hours[j] =
          static_cast<float>(record.digits(at, at + 1)) + static_cast<float>(record.digits(at + 2, at + 3)) / 60.0f;
    }
    e.name = record.name(31, 50);
    e.raw = record.chars(1, 2) + " " + e.number_field + " " + record.chars(13, 18) + " " + record.chars(19, 30);
  } else if (length > 25) {
    e.number_field = record.chars(5, 14);
    for (int j = 0; j < 3; ++j) {
      e.job_codes[j] = record.digits(15 + 4 * j, 18 + 4 * j);
      const int at = 27 + 6 * j;
      e.hours[j] =
          static_cast<float>(record.digits(at, at + 3)) + static_cast<float>(record.digits(at + 4, at + 5)) / 100.0f;
    }
    e.name = record.name(45, 64);
    e.raw = record.chars(1, 4) + " " + e.number_field + " " + record.chars(15, 26) + " " + record.chars(27, 44);
  }
  return e;
}

}  // namespace

// The digits of the 10-character field in their order, zeros in front up to
// 10, then the first 9 characters.
std::string employee_number_text(const std::string& field) {
  std::string digits;
  for (char c : field) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return digits.substr(0, 9);
}

namespace {

class EmployeeLookup {
 public:
  EmployeeLookup(ConvertRun& run, storefiles::StoreFile& payroll) : run_(run), payroll_(payroll) {}

  void load() {
    run_.show("loading Employee lookup array");
    const auto numbers = storefiles::field_of_every_record(run_.fs(), run_.path("KVDPAY"), payroll_.layout(),
                                                           pay::kEmployeeNumber, kEmployeeCapacity);
    for (std::size_t i = 1; i <= numbers.size(); ++i) {
      if (i > kEmployeeCapacity) throw RunError(kSubscriptOutOfRange, "more than 500 payroll records");
      numbers_[i] = val(numbers[i - 1]);
      if (numbers_[i] != 0) first_record_.emplace(numbers_[i], static_cast<std::int64_t>(i));
    }
  }

  // The payroll record of employee e; a new record is written first when
  // none matches (the first blank record, or the one after the last).
  std::int64_t find(double e, const std::string& number_text, bool& found) {
    const std::int64_t records = payroll_.record_count();
    std::int64_t free = records + 1;
    if (e == 0) {
      // Zero is also the mark of a blank record: the first of either.
      for (std::int64_t i = 1; i <= records; ++i) {
        if (numbers_[i] == 0) {
          found = true;
          return i;
        }
      }
    } else {
      // The first record of the number, as a search from record 1 finds it.
      if (const auto known = first_record_.find(e); known != first_record_.end() && known->second <= records) {
        found = true;
        return known->second;
      }
      for (std::int64_t i = 1; i <= records; ++i) {
        if (numbers_[i] == 0) {
          free = i;
          break;
        }
      }
    }
    found = false;
    if (free > kEmployeeCapacity) throw RunError(kSubscriptOutOfRange, "payroll file full");
    write_new_record(free, number_text);
    numbers_[free] = e;
    // Any record already known for the number lies past the last one.
    if (e != 0) first_record_[e] = free;
    return free;
  }

 private:
  void write_new_record(std::int64_t record, const std::string& number_text) {
    payroll_.clear();
    payroll_.set_text(pay::kEmployeeName, "** New Employee **");
    payroll_.set_text(pay::kEmployeeNumber, number_text);
    for (int field : {3, 4, 17, 20, 30}) payroll_.set_text(field, "");
    payroll_.set_text(pay::kCreatedMark, "H");
    payroll_.write(record);
  }

  ConvertRun& run_;
  storefiles::StoreFile& payroll_;
  std::array<double, kEmployeeCapacity + 1> numbers_{};
  std::unordered_map<double, std::int64_t> first_record_;  // each non-zero number's first record
};

}  // namespace

void run_payroll_phase(ConvertRun& run) {
  run.stmt(1000, [&] { run.show("Payroll"); });
  // Without this day's employees the phase would read the index's record
  // count of empty employees.
  if (!run.received(kEmployeeTable)) return;
  const RateTable rates = load_rates(run);

  TableFile table;
  int length = 0;
  std::int64_t last = 0;
  std::optional<storefiles::StoreFile> payroll;
  run.stmt(1100, [&] {
    const storefiles::TableEntry entry = run.index().lookup(kEmployeeTable);
    length = whole_within(entry.record_length, 0, 255);
    last = records_to_convert(entry, kEmployeeTable, kEmployeeRecordCapacity);
    table = run.open_table(kEmployeeTable, 2 * length);
    payroll.emplace(storefiles::select_store_file(run.fs(), storefiles::kPayrollFile, run.data_dir(), run.store_ext()));
  });
  if (!payroll) return;
  EmployeeLookup lookup(run, *payroll);
  run.stmt(1110, [&] { lookup.load(); });

  for (std::int64_t r = 1; r <= last; ++r) {
    Employee employee;
    std::string number_text;
    double number = 0;
    std::int64_t record = 0;
    run.stmt(1200, [&] {
      employee = read_employee(table.record(r), length);
      number_text = employee_number_text(employee.number_field);
      number = val(number_text);
      run.show(print_item(static_cast<float>(r)) + number_text + " " + employee.name);
    });
    run.stmt(1210, [&] {
      bool found = false;
      record = lookup.find(number, number_text, found);
      run.show(std::string(found ? " Found" : " Not found") + print_item(static_cast<float>(record)));
    });
    run.stmt(1220, [&] {
      payroll->read(record);
      payroll->set_text(pay::kEmployeeName, employee.name);
      for (int j = 0; j < 3; ++j) {
        payroll->set_single(pay::kRateJob1 + j, static_cast<float>(rates.lookup(employee.job_codes[j])) / 100.0f);
        payroll->set_single(pay::kHoursJob1 + j, payroll->single(pay::kHoursJob1 + j) + employee.hours[j]);
      }
    });
    run.stmt(1230, [&] {
      run.show(print_item(static_cast<float>(r)) + employee.raw);
      static const CompiledPicture employee_picture(kEmployeePicture);
      run.show(employee_picture.format({static_cast<float>(r), payroll->text(pay::kEmployeeName), payroll->single(14),
                                        payroll->single(11), payroll->single(15), payroll->single(12),
                                        payroll->single(16), payroll->single(13)}));
    });
    run.stmt(1240, [&] { payroll->write(record); });
  }
}

}  // namespace kv::convert
