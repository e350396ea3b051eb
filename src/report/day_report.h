// The day a manager reads: what the night knows of each store's day, as the
// store files held it after the posting and before the close, and the
// pages made of it (one per store, one index for the night).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kv::night {

// One hour of the hourly activity file, single precision as stored.
struct HourFigures {
  float net_sales = 0;
  float transactions = 0;
  float labour_hours = 0;
  float labour_cost = 0;
  bool operator==(const HourFigures&) const = default;
};

// A sales item with a sale today (quantity or amount not 0).
struct SoldItem {
  int record = 0;         // of the sales item file
  std::string name;       // as stored, trailing spaces removed
  float item_number = 0;  // PLU number, the modifier choice as a fraction
  float quantity = 0;
  float amount = 0;
  bool operator==(const SoldItem&) const = default;
};

// A financial field of the day's calendar record that an instruction posts
// into or that holds a figure.
struct FinancialField {
  int field = 0;  // 1-85
  std::string name;
  double value = 0;
  bool operator==(const FinancialField&) const = default;
};

// A sale the conversion could not put on a sales item: a line of the
// exceptions file, its parts as written there.
struct UnknownPlu {
  std::string plu;
  std::string name;
  std::string amount;
  std::string sold;
  bool operator==(const UnknownPlu&) const = default;
};

// A total of the POS totals file with a count or an amount today, and the
// financial fields its instructions post it into (its group in the books).
struct PosLine {
  int record = 0;
  std::string name;  // trailing spaces removed
  float count = 0;
  double amount = 0;
  std::vector<int> fields;
  bool operator==(const PosLine&) const = default;
};

// A field the definitions mark for the cash over/short sum: what field 85
// checks, with the sign it takes there.
struct CheckPart {
  int field = 0;
  std::string name;
  bool subtracted = false;
  double value = 0;
  bool operator==(const CheckPart&) const = default;
};

// A span's figures from the financial calendar, by the fields the store's
// definitions name; none where no field carries that name.
struct SpanFigures {
  std::optional<double> net_sales;
  std::optional<double> transactions;
  std::optional<double> labour_cost;
  std::optional<double> labour_hours;
  int days = 0;  // calendar days summed
  bool operator==(const SpanFigures&) const = default;
};

// The day set in its week, period and year. A span the calendar does not
// hold (last week before the year start) is none.
struct DayContext {
  std::optional<SpanFigures> day;
  std::string last_week_date;  // YYYYMMDD; empty before the year start
  std::optional<SpanFigures> last_week;
  std::optional<SpanFigures> week;
  std::optional<SpanFigures> period;
  std::optional<SpanFigures> year;
  int period_number = 0;
  int week_number = 0;
  bool operator==(const DayContext&) const = default;
};

// A day of the period for its chart; none for days not yet booked.
struct PeriodDay {
  std::string date;  // YYYYMMDD
  std::optional<double> net_sales;
  std::optional<double> labour_cost;
  bool operator==(const PeriodDay&) const = default;
};

// Hours and their cost, by job code or by employee.
struct LabourLine {
  std::string key;   // job code, or employee number
  std::string name;  // employee's name; empty for a job code
  double hours = 0;
  double cost = 0;
  bool operator==(const LabourLine&) const = default;
};

// A store's day as the report keeps it: read from the store files after the
// posting, kept in store-NN.day until the morning (report/store_day_file.h),
// shown on the store's page. Not the simulator's regsim::RegisterDay.
struct KeptDay {
  std::array<HourFigures, 24> hours{};  // index: the hour of the day, 0-23
  std::vector<SoldItem> items;          // largest amount first
  std::string calendar_date;            // YYYYMMDD; empty when the calendar has no such day
  std::vector<FinancialField> financial_fields;
  std::vector<UnknownPlu> unknown_plus;
  std::vector<std::string> inventory_exceptions;  // lines of the inventory report
  std::vector<PosLine> pos_totals;                // in the file's order
  std::vector<CheckPart> over_short_parts;        // in field order
  DayContext context;
  std::vector<PeriodDay> period_days;
  std::vector<LabourLine> labour_by_job;       // by job code
  std::vector<LabourLine> labour_by_employee;  // in the register's order
  bool operator==(const KeptDay&) const = default;
};

// A store's night as the night saw it.
struct StoreReport {
  int store = 0;
  std::string ext;
  std::string name;         // as the installation's store table holds it; may be empty
  std::string polled_at;    // "1988-01-05 00:31:20" of the call that brought the day; empty if none
  std::string poll_result;  // "Y", "N" or empty (never polled)
  int calls = 0;
  bool closed = false;
  bool finished = false;
  std::string state;                      // the summary's words: "finished", "not finished: ..."
  std::vector<int> tables_not_received;   // register table numbers
  std::string next_step;                  // what to do for a store that did not finish
  std::vector<std::string> no_poll_days;  // MM-DD-YYYY: closed before the trading day with nothing posted
  std::optional<KeptDay> day;             // none when the store was not converted
};

struct NightReport {
  std::string date;  // YYYYMMDD, the poll day
  std::vector<StoreReport> stores;
  std::string trading_day = {};  // YYYYMMDD: the day the night books by its rule; empty: not known
};

// The trading day the night booked: the night's own by its rule, else the
// calendar day its stores' postings wrote (the first converted store's);
// empty when neither is known.
std::string trading_day(const NightReport& night);

// A night as the history page lists it.
struct NightEntry {
  std::string date;  // YYYYMMDD, the poll day (the directory's name)
  std::string trading_day;
  int stores = 0;
  int finished = 0;
  std::optional<double> net_sales;
  std::optional<double> labour_cost;
  bool operator==(const NightEntry&) const = default;
};

// Every night kept, oldest first, with its trend: night_dir/index.html.
std::string history_page(const std::vector<NightEntry>& nights);

// Self-contained pages: inline CSS and SVG, no scripts, nothing fetched.
// Every figure taken from a store file carries a data-figure attribute
// naming it, so that a reader (or a test) can find it on the page.
std::string store_page(const NightReport& night, const StoreReport& store);
std::string index_page(const NightReport& night);

// Every figure of the pages under its data-figure name, for a spreadsheet:
// night.json and night.csv of the night's directory.
std::string night_json(const NightReport& night);
std::string night_csv(const NightReport& night);

// The file name of a store's page within the night's directory.
std::string store_page_name(int store);  // "store-05.html"

}  // namespace kv::night
