// A store's page: the night's facts of the store, then its day as the
// store files held it (figures, charts, the hours in words, the calendar's
// financial fields, the items sold and the exceptions).
#include <cstdio>

#include "report/day_report.h"
#include "report/day_totals.h"
#include "report/html_text.h"
#include "report/page_frame.h"
#include "report/store_page_parts.h"
#include "report/svg_chart.h"

namespace kv::night {
namespace {

// Labour in an hour without sales has no percentage, but is no blank either.
std::string hour_labour_percent(const HourFigures& hour) {
  // An hour with a labour cost of 12.50 and no sales has no ratio and reads "no sales". An hour
  // with neither sales nor labour but some transactions gets the dash.
  auto share = labour_percent(hour.labour_cost, hour.net_sales);
  if (share) return format_number(*share, 1);
  return hour.labour_cost != 0 || hour.labour_hours != 0 ? "no sales" : "-";
}

// Closed means equal to a default HourFigures, so what counts as closed follows from that type's
// defaults and its comparison, not from opening times.
bool closed_hour(const HourFigures& hour) { return hour == HourFigures{}; }

// Pads 7 to "07", for the times shown and for the names of the hour figures alike.
std::string two_digits(int hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", hour);
  return text;
}

std::string poll_word(const StoreReport& store) {
  return store.poll_result.empty() ? "-" : html_text(store.poll_result);
}

// The days not polled and the next step are left out as whole rows when there are none, while a
// missing poll result or close keeps its row and shows a dash.
std::string facts(const StoreReport& store) {
  std::string html = "<table class=\"facts\">\n";
  html += "<tr><th>Poll result</th>" + figure_cell("poll-result", poll_word(store), "") + "</tr>\n";
  html += "<tr><th>Calls</th>" + figure_cell("calls", std::to_string(store.calls), "") + "</tr>\n";
  html += "<tr><th>Close</th>" + figure_cell("close", store.closed ? "done" : "-", "") + "</tr>\n";
  if (!store.no_poll_days.empty())
    html += "<tr><th>Not polled</th><td>" + figure_span("no-poll-days", no_poll_days_text(store.no_poll_days)) +
            " <span class=\"note\">(days before the trading day that no night polled: closed with nothing "
            "posted)</span></td></tr>\n";
  html += "<tr><th>State</th><td>" + html_text(store.state) + "</td></tr>\n";
  if (!store.next_step.empty())
    html += "<tr><th>Next step</th><td><code>" + html_text(store.next_step) + "</code></td></tr>\n";
  return html + "</table>\n";
}

// The label and the unit go in without escaping, which is what lets "&nbsp;%" serve as a unit. The
// unit stands outside the named span, so the name covers the figure alone.
std::string figure_box(const char* label, const std::string& name, const std::string& figure, const char* unit = "") {
  return std::string("<div class=\"figure\"><span class=\"label\">") + label + "</span><span class=\"value\">" +
         figure_span(name, figure) + unit + "</span></div>\n";
}

std::string day_figures(const DayTotals& totals) {
  std::string html = "<h2>Day figures</h2>\n<div class=\"figures\">\n";
  html += figure_box("Net sales", "net-sales", money(totals.net_sales));
  html += figure_box("Transactions", "transactions", format_count(totals.transactions));
  // The lambda is called on the spot to turn a missing average into a dash; a day without
  // transactions has none.
  html += figure_box("Average check", "average-check", [&] {
    auto check = average_check(totals.net_sales, totals.transactions);
    return check ? money(*check) : std::string("-");
  }());
  html += figure_box("Labour hours", "labour-hours", money(totals.labour_hours));
  html += figure_box("Labour cost", "labour-cost", money(totals.labour_cost));
  html += figure_box("Labour cost of net sales", "labour-percent",
                     percent(labour_percent(totals.labour_cost, totals.net_sales)), "&nbsp;%");
  // Stays empty without labour hours, so the division by zero is never made. Sales of 1,200 over
  // 48 hours give 25.
  std::optional<double> per_hour;
  if (totals.labour_hours != 0) per_hour = totals.net_sales / totals.labour_hours;
  html += figure_box("Sales per labour hour", "sales-per-labour-hour", money(per_hour));
  return html + "</div>\n";
}

// Both charts are filled by hour of the day, slot 0 being the hour from midnight, so the same
// position means the same hour in each. Hours without sales go in with their stored values and are
// not left out.
std::string charts(const KeptDay& day) {
  HourChart sales{"Net sales and transactions by hour", {"Net sales", {}}, {"Transactions", {}}};
  HourChart labour{"Labour cost and labour hours by hour", {"Labour cost", {}}, {"Labour hours", {}}};
  for (std::size_t hour = 0; hour < 24; ++hour) {
    sales.bars.values[hour] = day.hours[hour].net_sales;
    sales.line.values[hour] = day.hours[hour].transactions;
    labour.bars.values[hour] = day.hours[hour].labour_cost;
    labour.line.values[hour] = day.hours[hour].labour_hours;
  }
  return "<h2>Sales by hour</h2>\n" + hour_chart_svg(sales) + "<h2>Labour by hour</h2>\n" + hour_chart_svg(labour);
}

// The body comes from the hours and the footer from the totals passed in, so these must be the
// totals of the same day for the columns to add up.
std::string hour_table(const KeptDay& day, const DayTotals& totals) {
  std::string html =
      "<h2>Hour by hour</h2>\n<table>\n<thead><tr><th>Hour</th><th class=\"num\">Net sales</th>"
      "<th class=\"num\">Transactions</th><th class=\"num\">Labour hours</th><th class=\"num\">Labour cost</th>"
      "<th class=\"num\">Labour %</th></tr></thead>\n<tbody>\n";
  // The counter is also moved inside the loop, when a run of closed hours is folded into one row.
  for (int hour = 0; hour < 24; ++hour) {
    const auto& figures = day.hours[static_cast<std::size_t>(hour)];
    if (closed_hour(figures)) {
      // A run of hours without sales or labour is one row.
      int last = hour;
      while (last + 1 < 24 && closed_hour(day.hours[static_cast<std::size_t>(last + 1)])) ++last;
      html += "<tr class=\"closed\"><td>" + two_digits(hour) + ":00&ndash;" + two_digits(last) +
              ":59</td><td colspan=\"5\" class=\"note\">no sales, no labour</td></tr>\n";
      // The loop's own increment then steps past the run. With hours 0 to 5 closed, last is 5, the
      // row reads 00:00 to 05:59 and the next hour looked at is 6. A run that reaches 23 ends the
      // loop.
      hour = last;
      continue;
    }
    // Gives names such as hour-07-net-sales, unique within the page because an hour gets one row
    // at most.
    std::string name = "hour-" + two_digits(hour) + "-";
    html += "<tr><td>" + two_digits(hour) + ":00</td>";
    html += figure_cell(name + "net-sales", money(figures.net_sales));
    html += figure_cell(name + "transactions", format_count(figures.transactions));
    html += figure_cell(name + "labour-hours", money(figures.labour_hours));
    html += figure_cell(name + "labour-cost", money(figures.labour_cost));
    html += figure_cell(name + "labour-percent", hour_labour_percent(figures));
    html += "</tr>\n";
  }
  // The day's percentage is worked out from the summed cost and sales; the hours' percentages
  // cannot be added or averaged to reach it.
  html += "</tbody>\n<tfoot><tr><td>Day</td><td class=\"num\">" + money(totals.net_sales) + "</td><td class=\"num\">" +
          format_count(totals.transactions) + "</td><td class=\"num\">" + money(totals.labour_hours) +
          "</td><td class=\"num\">" + money(totals.labour_cost) + "</td><td class=\"num\">" +
          percent(labour_percent(totals.labour_cost, totals.net_sales)) + "</td></tr></tfoot>\n";
  return html + "</table>\n";
}

// Two kinds of nothing are kept apart: an empty calendar date means there is no record of the day
// and gives a warning, while a record without fields gives a plain "none".
std::string financial_fields(const KeptDay& day) {
  std::string html = "<h2>Financial fields of the day</h2>\n";
  if (day.calendar_date.empty()) return html + "<p class=\"warn\">The calendar has no record of the day.</p>\n";
  html += "<p>Calendar day " + format_date(day.calendar_date) + ".</p>\n";
  if (day.financial_fields.empty()) return html + "<p class=\"note\">none</p>\n";
  html +=
      "<table>\n<thead><tr><th class=\"num\">Field</th><th>Name</th><th "
      "class=\"num\">Value</th></tr></thead>\n<tbody>\n";
  // Figures are named by field number, as in fin-12, so the names are distinct as long as a number
  // occurs once in the list.
  for (const auto& field : day.financial_fields) {
    html += "<tr><td class=\"num\">" + std::to_string(field.field) + "</td><td>" + html_text(field.name) + "</td>" +
            figure_cell("fin-" + std::to_string(field.field), money(field.value)) + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Amount and sold are texts here, not numbers, so they are escaped and shown as they stand,
// without rounding or thousands separators.
std::string unknown_plus(const KeptDay& day) {
  std::string html = "<h3>Unknown PLUs</h3>\n";
  if (day.unknown_plus.empty()) return html + "<p class=\"note\">none</p>\n";
  html +=
      "<table>\n<thead><tr><th>PLU</th><th>Name</th><th class=\"num\">Amount</th><th class=\"num\">Sold</th>"
      "</tr></thead>\n<tbody>\n";
  for (const auto& plu : day.unknown_plus) {
    html += "<tr><td>" + html_text(plu.plu) + "</td><td>" + html_text(plu.name) + "</td><td class=\"num\">" +
            html_text(plu.amount) + "</td><td class=\"num\">" + html_text(plu.sold) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// The pre element keeps the spacing and line breaks of the lines. They are escaped all the same,
// because a browser still reads tags inside it.
std::string inventory_exceptions(const KeptDay& day) {
  std::string html = "<h3>Inventory exceptions</h3>\n";
  if (day.inventory_exceptions.empty()) return html + "<p class=\"note\">none</p>\n";
  html += "<pre>";
  for (const auto& line : day.inventory_exceptions) html += html_text(line) + "\n";
  return html + "</pre>\n";
}

// The heading comes with its tags because its level changes: it is an h2 of its own when the store
// has no day, and an h3 under Exceptions when it has one.
std::string tables_not_received(const StoreReport& store, const char* heading) {
  std::string html = std::string(heading) + "\n";
  if (store.tables_not_received.empty()) return html + "<p class=\"note\">none</p>\n";
  html += "<p>";
  for (std::size_t i = 0; i < store.tables_not_received.size(); ++i) {
    std::string table = std::to_string(store.tables_not_received[i]);
    if (i != 0) html += ", ";
    html += "table " + figure_span("table-not-received-" + table, table);
  }
  return html + "</p>\n";
}

// Which day the page reports, and when it was fetched from the register.
std::string day_named(const NightReport& night, const StoreReport& store) {
  std::string html = "<p class=\"day\">";
  // The store's own calendar date goes before the night's, so a store that booked another day than
  // the rest is shown under its own date.
  if (store.day && !store.day->calendar_date.empty())
    html += "Trading day <strong>" + figure_span("trading-day", format_day(store.day->calendar_date)) + "</strong>";
  else if (!night.trading_day.empty())
    html += "Trading day <strong>" + figure_span("trading-day", format_day(night.trading_day)) + "</strong>";
  else
    html += "Trading day <strong>not known</strong> (no calendar day was booked)";
  // Without a poll time, the number of calls tells a store that was called in vain from one that
  // was not called at all.
  html += store.polled_at.empty() ? std::string(store.calls > 0 ? ", no call brought it in" : ", not polled")
                                  : ", polled " + figure_span("polled-at", html_text(store.polled_at));
  return html + "; the night of " + format_day(night.date) + ".</p>\n";
}

}  // namespace

// Two digits are the least, not the most: 7 gives store-07.html and 123 gives store-123.html. The
// index links to stores by this name, so the page has to be stored under it. The buffer has room
// for any int.
std::string store_page_name(int store) {
  char name[32];
  std::snprintf(name, sizeof name, "store-%02d.html", store);
  return name;
}

// Puts the page together from top to bottom. The named day and the facts appear for any store; the
// remaining sections need a converted day. The sections return finished HTML, so their order on
// the page is the order of the calls here.
std::string store_page(const NightReport& night, const StoreReport& store) {
  std::string number = std::to_string(store.store);
  std::string html =
      page_start("Store " + number + " (" + html_text(store.ext) + "), night of " + format_date(night.date));
  html += "<nav><a href=\"index.html\">All stores of the night</a></nav>\n";
  html += "<h1>Store " + number + (store.name.empty() ? "" : " &ndash; " + html_text(store.name)) + " <small>ext " +
          html_text(store.ext) + "</small></h1>\n";
  html += day_named(night, store);
  html += facts(store);
  // A store without a day gets the reason and the tables that did not arrive, and the page ends
  // there. Everything below dereferences the day and relies on this return.
  if (!store.day) {
    html += "<h2>Day</h2>\n<p class=\"warn\">The store's day was not converted: " + html_text(store.state) + ".</p>\n";
    html += tables_not_received(store, "<h2>Tables not received</h2>");
    return html + page_end();
  }
  const KeptDay& day = *store.day;
  // Summed once and handed on, so that the boxes, the footer of the hour table and the items
  // section work from the same sums.
  DayTotals totals = day_totals(day);
  html += day_figures(totals);
  html += context_section(day);
  html += charts(day);
  html += hour_table(day, totals);
  html += register_totals_section(day);
  html += labour_section(day);
  html += financial_fields(day);
  html += items_section(day, totals);
  html += "<h2>Exceptions</h2>\n";
  html += unknown_plus(day);
  html += inventory_exceptions(day);
  html += tables_not_received(store, "<h3>Tables not received</h3>");
  return html + page_end();
}

}  // namespace kv::night
