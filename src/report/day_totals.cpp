/*
 * Sums a day's hours into totals and derives the labour percentage and the average check from such
 * sums. Both go through one guarded division, so a zero divisor yields no value rather than an
 * infinity on a page.
 */
#include "report/day_totals.h"

#include <cmath>

namespace kv::night {
namespace {

// The finite check catches what the zero test lets through: NaN or infinite operands and quotients
// that overflow.
std::optional<double> ratio(double numerator, double denominator) {
  if (denominator == 0) return std::nullopt;
  double value = numerator / denominator;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

DayTotals day_totals(const KeptDay& day) {
  DayTotals totals;
  for (const auto& hour : day.hours) {
    totals.net_sales += hour.net_sales;
    totals.transactions += hour.transactions;
    totals.labour_hours += hour.labour_hours;
    totals.labour_cost += hour.labour_cost;
  }
  return totals;
}

std::optional<double> labour_percent(double labour_cost, double net_sales) {
  auto share = ratio(labour_cost, net_sales);
  if (!share) return std::nullopt;
  return *share * 100;
}

std::optional<double> average_check(double net_sales, double transactions) { return ratio(net_sales, transactions); }

}  // namespace kv::night
