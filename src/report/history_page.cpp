// night_dir/index.html: every night kept, oldest first, with a trend of
// its net sales and labour %, each linking to the night's own index.
#include "report/day_report.h"
#include "report/day_totals.h"
#include "report/html_text.h"
#include "report/page_frame.h"
#include "report/svg_chart.h"

namespace kv::night {

// Table rows and chart slots follow the order of the list as given; nothing is sorted here, so the
// caller has to pass the nights oldest first.
std::string history_page(const std::vector<NightEntry>& nights) {
  std::string html = page_start("The nights kept");
  html += "<h1>The nights kept</h1>\n";
  if (nights.empty()) return html + "<p class=\"note\">No night has been kept yet.</p>\n" + page_end();
  SlotChart chart{"Net sales and labour % by trading day", "Trading day", {}, "Net sales", {}, "Labour %", {}};
  std::string rows;
  for (const auto& night : nights) {
    // Named by the night's date and not by the trading day, which can be empty.
    const std::string name = "night-" + html_text(night.date) + "-";
    std::optional<double> share;
    // Both amounts are needed, and the share can still come out empty when net sales are zero.
    if (night.net_sales && night.labour_cost) share = labour_percent(*night.labour_cost, *night.net_sales);
    // The chart falls back on the night's date to have a label, while the table shows a dash for
    // an unknown trading day.
    const std::string day = night.trading_day.empty() ? night.date : night.trading_day;
    // A date of eight characters is cut to month and day, 19880105 becoming 01-05; a text of
    // another length is kept whole.
    chart.slot_labels.push_back(day.size() == 8 ? day.substr(4, 2) + "-" + day.substr(6, 2) : day);
    // Missing amounts are pushed as empty values, not skipped, so that bars and line stay in step
    // with the labels.
    chart.bars.push_back(night.net_sales);
    chart.line.push_back(share);
    rows += "<tr><td><a href=\"" + html_text(night.date) + "/index.html\">" + format_date(night.date) + "</a></td>" +
            figure_cell(name + "trading-day", night.trading_day.empty() ? "-" : format_day(night.trading_day), "") +
            figure_cell(name + "finished", std::to_string(night.finished) + " of " + std::to_string(night.stores)) +
            figure_cell(name + "net-sales", night.net_sales ? format_number(*night.net_sales, 2) : "-") +
            figure_cell(name + "labour-percent", share ? format_number(*share, 1) : "-") + "</tr>\n";
  }
  html += slot_chart_svg(chart);
  html +=
      "<table>\n<thead><tr><th>Night of</th><th>Trading day</th><th class=\"num\">Stores finished</th>"
      "<th class=\"num\">Net sales</th><th class=\"num\">Labour %</th></tr></thead>\n<tbody>\n" +
      rows + "</tbody>\n</table>\n";
  return html + page_end();
}

}  // namespace kv::night
