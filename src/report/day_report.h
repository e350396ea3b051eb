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
  bool operator==(const KeptDay&) const = default;
};

// A store's night as the night saw it.
struct StoreReport {
  int store = 0;
  std::string ext;
  std::string poll_result;  // "Y", "N" or empty (never polled)
  int calls = 0;
  bool closed = false;
  bool finished = false;
  std::string state;                      // the summary's words: "finished", "not finished: ..."
  std::vector<int> tables_not_received;   // register table numbers
  std::vector<std::string> no_poll_days;  // MM-DD-YYYY: closed before the trading day with nothing posted
  std::optional<KeptDay> day;             // none when the store was not converted
};

struct NightReport {
  std::string date;  // YYYYMMDD, the poll day
  std::vector<StoreReport> stores;
  std::string trading_day = {};  // MM-DD-YYYY: the day the night booked; empty: not shown
};

// Self-contained pages: inline CSS and SVG, no scripts, nothing fetched.
// Every figure taken from a store file carries a data-figure attribute
// naming it, so that a reader (or a test) can find it on the page.
std::string store_page(const NightReport& night, const StoreReport& store);
std::string index_page(const NightReport& night);

// The file name of a store's page within the night's directory.
std::string store_page_name(int store);  // "store-05.html"

}  // namespace kv::night
