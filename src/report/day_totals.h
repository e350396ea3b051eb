// A store's day summed over its hours, and the ratios a manager reads of
// it. The hours are single precision as stored; the sums are double.
#pragma once

#include <optional>

#include "report/day_report.h"

namespace kv::night {

struct DayTotals {
  double net_sales = 0;
  double transactions = 0;
  double labour_hours = 0;
  double labour_cost = 0;
};

DayTotals day_totals(const KeptDay& day);

// Labour cost as a percentage of net sales; none when there were no sales.
std::optional<double> labour_percent(double labour_cost, double net_sales);

// Net sales per transaction; none without transactions.
std::optional<double> average_check(double net_sales, double transactions);

}  // namespace kv::night
