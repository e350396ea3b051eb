// The night's index: one row per store, linking to its page, and the
// night's total.
#include "report/day_report.h"
#include "report/day_totals.h"
#include "report/html_text.h"
#include "report/page_frame.h"

namespace kv::night {

std::string index_page(const NightReport& night) {
  std::string html = page_start("Night of " + format_date(night.date) + ": the stores' days");
  html += "<h1>The night of " + format_day(night.date) + "</h1>\n";
  if (!night.trading_day.empty())
    html += "<p>Trading day " + figure_span("trading-day", html_text(night.trading_day)) + ".</p>\n";
  int converted = 0;
  int closed = 0;
  double net_sales = 0;
  double labour_cost = 0;
  std::string rows;
  for (const auto& store : night.stores) {
    std::string name = "store-" + std::to_string(store.store) + "-";
    std::string sales = "-";
    std::string labour = "-";
    if (store.day) {
      DayTotals totals = day_totals(*store.day);
      ++converted;
      net_sales += totals.net_sales;
      labour_cost += totals.labour_cost;
      sales = format_number(totals.net_sales, 2);
      auto share = labour_percent(totals.labour_cost, totals.net_sales);
      if (share) labour = format_number(*share, 1);
    }
    if (store.closed) ++closed;
    rows += "<tr><td><a href=\"" + store_page_name(store.store) + "\">Store " + std::to_string(store.store) +
            "</a></td><td>" + html_text(store.ext) + "</td>";
    rows += figure_cell(name + "poll", store.poll_result.empty() ? "-" : html_text(store.poll_result), "");
    rows += figure_cell(name + "calls", std::to_string(store.calls));
    rows += figure_cell(name + "net-sales", sales);
    rows += figure_cell(name + "labour-percent", labour);
    rows += figure_cell(name + "close", store.closed ? "done" : "-", "");
    rows += "<td>" + html_text(store.state) + "</td></tr>\n";
  }
  html += "<p>" + std::to_string(night.stores.size()) + (night.stores.size() == 1 ? " store: " : " stores: ") +
          std::to_string(converted) + " with their day converted, " + std::to_string(closed) + " closed.</p>\n";
  html +=
      "<table>\n<thead><tr><th>Store</th><th>Ext</th><th>Poll</th><th class=\"num\">Calls</th>"
      "<th class=\"num\">Net sales</th><th class=\"num\">Labour %</th><th>Close</th><th>State</th></tr></thead>\n"
      "<tbody>\n" +
      rows + "</tbody>\n";
  std::string night_sales = converted ? format_number(net_sales, 2) : "-";
  auto share = labour_percent(labour_cost, net_sales);
  std::string night_labour = converted && share ? format_number(*share, 1) : "-";
  html += "<tfoot><tr><td colspan=\"4\">All stores</td>" + figure_cell("night-net-sales", night_sales) +
          figure_cell("night-labour-percent", night_labour) + "<td colspan=\"2\"></td></tr></tfoot>\n</table>\n";
  return html + page_end();
}

}  // namespace kv::night
