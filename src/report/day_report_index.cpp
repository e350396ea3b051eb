// The night's index: the trading day, one row per store linking to its
// page (stores that did not finish marked, with why and what to do), the
// night's totals over the stores that have a day, and net sales by store.
#include "report/day_report.h"
#include "report/day_totals.h"
#include "report/html_text.h"
#include "report/page_frame.h"
#include "report/store_page_parts.h"
#include "report/svg_chart.h"

namespace kv::night {
namespace {

// An empty value becomes a dash, which keeps a store without a day apart from one that sold
// nothing and shows 0.00.
std::string money_or_dash(std::optional<double> value) { return value ? format_number(*value, 2) : "-"; }
std::string percent_or_dash(std::optional<double> value) { return value ? format_number(*value, 1) : "-"; }

std::string store_label(const StoreReport& store) {
  return "Store " + std::to_string(store.store) + (store.name.empty() ? "" : " " + html_text(store.name));
}

// Each store pushes one label, one bar and one line point, so the three lists stay matched by
// position. A store without a day pushes empty values and so keeps its slot. When no store has a
// day the result is empty, heading included.
std::string sales_chart(const NightReport& night) {
  SlotChart chart{"Net sales and labour % by store", "Store", {}, "Net sales", {}, "Labour %", {}};
  bool any = false;
  for (const auto& store : night.stores) {
    chart.slot_labels.push_back(std::to_string(store.store));
    if (!store.day) {
      chart.bars.push_back(std::nullopt);
      chart.line.push_back(std::nullopt);
      continue;
    }
    any = true;
    const DayTotals totals = day_totals(*store.day);
    chart.bars.push_back(totals.net_sales);
    chart.line.push_back(labour_percent(totals.labour_cost, totals.net_sales));
  }
  return any ? "<h2>Net sales by store</h2>\n" + slot_chart_svg(chart) : "";
}

}  // namespace

// The night's own date wins. Failing that, the first store in list order whose day has a calendar
// date supplies it, and the result is empty when none does. The date comes back unformatted, so it
// still has to go through format_day before it is shown.
std::string trading_day(const NightReport& night) {
  if (!night.trading_day.empty()) return night.trading_day;
  for (const auto& store : night.stores)
    if (store.day && !store.day->calendar_date.empty()) return store.day->calendar_date;
  return "";
}

std::string index_page(const NightReport& night) {
  std::string html = page_start("Night of " + format_date(night.date) + ": the stores' days");
  html += "<nav><a href=\"../index.html\">All nights</a></nav>\n";
  const std::string day = trading_day(night);
  html +=
      "<h1>" + (day.empty() ? std::string("The stores' day") : figure_span("trading-day", format_day(day))) + "</h1>\n";
  html += "<p>The trading day the night of " + format_day(night.date) + " booked.</p>\n";
  // The three counts are independent of each other: each follows its own field of the store, so
  // they need not add up to the number of stores.
  int converted = 0;
  int closed = 0;
  int finished = 0;
  // Holds the sums of the stores that have a day. Labour hours are not added up here and stay 0,
  // so nothing below may read them from this total.
  DayTotals all;
  // The rows and the list of unfinished stores gather in strings of their own because the counts
  // printed above them are known only after the loop.
  std::string rows;
  std::string unfinished;
  for (const auto& store : night.stores) {
    // Prefix that keeps the figure names of the stores apart, as in store-7-net-sales. It is not
    // zero-padded, unlike the file name store_page_name gives.
    std::string name = "store-" + std::to_string(store.store) + "-";
    // These stay empty for a store without a day and then show as dashes. The average and the
    // percentage can be empty with a day too, when its transactions or net sales are zero.
    std::optional<double> sales, transactions, check, labour;
    if (store.day) {
      DayTotals totals = day_totals(*store.day);
      ++converted;
      all.net_sales += totals.net_sales;
      all.transactions += totals.transactions;
      all.labour_cost += totals.labour_cost;
      sales = totals.net_sales;
      transactions = totals.transactions;
      check = average_check(totals.net_sales, totals.transactions);
      labour = labour_percent(totals.labour_cost, totals.net_sales);
    }
    if (store.closed) ++closed;
    if (store.finished) ++finished;
    rows += std::string("<tr") + (store.finished ? "" : " class=\"unfinished\"") + "><td class=\"store\"><a href=\"" +
            store_page_name(store.store) + "\">" + std::to_string(store.store) +
            (store.name.empty() ? "" : " " + figure_span(name + "name", html_text(store.name))) + "</a></td>" +
            figure_cell(name + "ext", html_text(store.ext), "");
    rows += figure_cell(name + "poll", store.poll_result.empty() ? "-" : html_text(store.poll_result), "");
    rows += figure_cell(name + "calls", std::to_string(store.calls));
    rows += figure_cell(name + "net-sales", money_or_dash(sales));
    rows += figure_cell(name + "transactions", transactions ? format_count(*transactions) : "-");
    rows += figure_cell(name + "average-check", money_or_dash(check));
    rows += figure_cell(name + "labour-percent", percent_or_dash(labour));
    rows += figure_cell(name + "close", store.closed ? "done" : "-", "");
    // The cell stays open here so that the days not polled can follow on a second line inside it;
    // its closing tag comes with the end of the row.
    rows += "<td>" + html_text(store.state);
    if (!store.no_poll_days.empty())
      rows += "<br><small>not polled, closed with nothing posted: " +
              figure_span(name + "no-poll-days", no_poll_days_text(store.no_poll_days)) + "</small>";
    rows += "</td></tr>\n";
    if (!store.finished) {
      unfinished += "<li><a href=\"" + store_page_name(store.store) + "\">" + store_label(store) +
                    "</a>: " + figure_span(name + "cause", html_text(store.state));
      if (!store.next_step.empty())
        unfinished += ". Next step: <code>" + figure_span(name + "next-step", html_text(store.next_step)) + "</code>";
      unfinished += "</li>\n";
    }
  }
  const std::string of_stores = " of " + std::to_string(night.stores.size());
  html += "<p>" + std::to_string(night.stores.size()) + (night.stores.size() == 1 ? " store: " : " stores: ") +
          figure_span("night-finished", std::to_string(finished)) + " finished, " +
          figure_span("night-converted", std::to_string(converted)) + " with their day converted, " +
          std::to_string(closed) + " closed.</p>\n";
  if (!unfinished.empty())
    html += "<div class=\"attention\"><h2>Not finished</h2>\n<ul>\n" + unfinished + "</ul>\n</div>\n";
  html +=
      "<table>\n<thead><tr><th>Store</th><th>Ext</th><th>Poll</th><th class=\"num\">Calls</th>"
      "<th class=\"num\">Net sales</th><th class=\"num\">Transactions</th><th class=\"num\">Average check</th>"
      "<th class=\"num\">Labour %</th><th>Close</th><th>State</th></tr></thead>\n<tbody>\n" +
      rows + "</tbody>\n";
  // With no store converted the sums are still zero without meaning a night of no sales, so dashes
  // take their place.
  std::string night_sales = converted ? format_number(all.net_sales, 2) : "-";
  // The night's ratios come from the summed amounts, not from the mean of the stores' ratios.
  // Labour of 20 on sales of 100 and 90 on 300 give 110 / 400, or 27.5, where the mean of 20 and
  // 30 would be 25.
  auto share = labour_percent(all.labour_cost, all.net_sales);
  std::string night_labour = converted && share ? format_number(*share, 1) : "-";
  auto check = average_check(all.net_sales, all.transactions);
  // The first cell spans Store, Ext, Poll and Calls and the last one Close and State, so that the
  // four figures fall under their own columns. A column added to the table has to be counted in
  // here.
  html += "<tfoot><tr><td colspan=\"4\">" + figure_span("night-stores", std::to_string(converted) + of_stores) +
          " stores</td>" + figure_cell("night-net-sales", night_sales) +
          figure_cell("night-transactions", converted ? format_count(all.transactions) : "-") +
          figure_cell("night-average-check", converted ? money_or_dash(check) : "-") +
          figure_cell("night-labour-percent", night_labour) + "<td colspan=\"2\"></td></tr></tfoot>\n</table>\n";
  // The cast keeps both sides signed. A night without stores gets no note, since 0 is not below 0.
  if (converted < static_cast<int>(night.stores.size()))
    html += "<p class=\"note\">The totals are those of the " + std::to_string(converted) + of_stores +
            " stores whose day was converted.</p>\n";
  html += sales_chart(night);
  return html + page_end();
}

}  // namespace kv::night
