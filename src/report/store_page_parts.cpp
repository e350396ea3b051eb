/*
 * Turns one kept day into the HTML of four page sections, returned as strings, without changing
 * the day. The section functions build their tables from small helpers: those ending in _of take
 * an optional figure out of a span, money, percent and count make it text, and figure_cell
 * receives it with a name built from row and column. A missing figure travels as nullopt through
 * the arithmetic and becomes "-" only when formatted, so that it is not mistaken for 0. The
 * over/short check is appended to the register's totals and the period chart to the context table.
 * The functions share no state, so they can be called in any order.
 */
#include "report/store_page_parts.h"

#include <cmath>
#include <map>

#include "report/html_text.h"
#include "report/page_frame.h"
#include "report/svg_chart.h"

namespace kv::night {
namespace {

std::string count(std::optional<double> value) { return value ? format_count(*value) : "-"; }

// Looks the numbers up in a map filled from the financial fields first and the over/short parts
// second, so a part's name replaces the field's where both have one. A number without a name
// stands alone: fields 3 and 7 with only 3 named "Cash" give "3 Cash, 7". An empty list gives "-".
// The names are escaped here, so the caller puts the result into its cell as it is.
std::string field_names(const KeptDay& day, const std::vector<int>& fields) {
  std::map<int, std::string> names;
  for (const auto& f : day.financial_fields) names[f.field] = f.name;
  for (const auto& part : day.over_short_parts) names[part.field] = part.name;
  std::string out;
  for (int field : fields) {
    if (!out.empty()) out += ", ";
    auto it = names.find(field);
    out += std::to_string(field);
    if (it != names.end() && !it->second.empty()) out += " " + html_text(it->second);
  }
  return out.empty() ? "-" : out;
}

// Recomputes field 85 from its parts and shows the sum beside the booked value. Returns an empty
// string when the day has no parts, so callers can append the result without a test.
std::string over_short_check(const KeptDay& day) {
  if (day.over_short_parts.empty()) return "";
  // Stays empty when the day has no field 85; the booked cell then shows "-" and the comparison
  // below is skipped.
  std::optional<double> booked;
  for (const auto& f : day.financial_fields)
    if (f.field == 85) booked = f.value;
  std::string html =
      "<h3>Cash over/short</h3>\n<p>Field 85 checks the fields the store's definitions mark for it: what was "
      "counted against what was sold.</p>\n<table>\n<thead><tr><th class=\"num\">Field</th><th>Name</th>"
      "<th>Sign</th><th class=\"num\">Amount</th></tr></thead>\n<tbody>\n";
  double sum = 0;
  for (const auto& part : day.over_short_parts) {
    // The table shows the amount as stored and puts the direction in the Sign column; only the sum
    // applies the sign. Parts of 500.00 added and 498.50 subtracted give 1.50.
    sum += part.subtracted ? -part.value : part.value;
    html += "<tr><td class=\"num\">" + std::to_string(part.field) + "</td><td>" + html_text(part.name) + "</td><td>" +
            (part.subtracted ? "&minus;" : "+") + "</td>" +
            figure_cell("check-" + std::to_string(part.field) + "-amount", money(part.value)) + "</tr>\n";
  }
  html += "</tbody>\n<tfoot><tr><td colspan=\"3\">Over (+) or short (&minus;), as booked in field 85</td>" +
          figure_cell("over-short", booked ? money(*booked) : std::string("-")) + "</tr>\n";
  html += "<tr><td colspan=\"3\">The same sum of the fields above</td>" + figure_cell("over-short-sum", money(sum)) +
          "</tr></tfoot>\n</table>\n";
  // Half a cent of tolerance, since sums of doubles are seldom exact: 1.50 booked against
  // 1.4999999 passes, against 1.49 it warns.
  if (booked && std::fabs(*booked - sum) >= 0.005)
    html +=
        "<p class=\"warn\">Field 85 does not hold the sum of its fields: the day was changed after it was "
        "posted.</p>\n";
  return html;
}

// One line of the context table. The span is held by pointer into the day's context, which
// context_section relies on to tell rows apart by address; the context must outlive the row.
struct ContextRow {
  const char* label;
  const char* name;
  const std::optional<SpanFigures>* span;
};

// Folds two kinds of absence into one: no span at all, and a span without this figure, both give
// nullopt. The next helpers do the same for their figures.
std::optional<double> net_of(const std::optional<SpanFigures>& s) { return s ? s->net_sales : std::nullopt; }
std::optional<double> transactions_of(const std::optional<SpanFigures>& s) {
  return s ? s->transactions : std::nullopt;
}
std::optional<double> cost_of(const std::optional<SpanFigures>& s) { return s ? s->labour_cost : std::nullopt; }
// Derived from the span's own totals, so a week's average check is the week's sales over its
// transactions and not a mean of daily averages. The test is for presence only: a transactions
// figure of 0 is still handed to average_check.
std::optional<double> check_of(const std::optional<SpanFigures>& s) {
  if (!s || !s->net_sales || !s->transactions) return std::nullopt;
  return average_check(*s->net_sales, *s->transactions);
}
// Needs both figures, like check_of. Note the argument order of labour_percent: cost first, then
// sales.
std::optional<double> labour_share_of(const std::optional<SpanFigures>& s) {
  if (!s || !s->net_sales || !s->labour_cost) return std::nullopt;
  return labour_percent(*s->labour_cost, *s->net_sales);
}

// The cells must keep the order of the column headings in context_section, and the change row
// there repeats the same order by hand; a new column has to be added in all three places. The name
// is the prefix of the cell names, as in "week-net-sales".
std::string context_cells(const std::string& name, const std::optional<SpanFigures>& span) {
  return figure_cell(name + "-net-sales", money(net_of(span))) +
         figure_cell(name + "-transactions", count(transactions_of(span))) +
         figure_cell(name + "-average-check", money(check_of(span))) +
         figure_cell(name + "-labour-cost", money(cost_of(span))) +
         figure_cell(name + "-labour-percent", percent(labour_share_of(span)));
}

// The plus sign is decided on the rounded text, not on the value: 0.04 rounds to "0.0" and gets
// none, while 3.2 becomes "+3.2". A negative number brings its own sign.
std::string signed_percent(std::optional<double> value) {
  if (!value) return "-";
  std::string text = format_number(*value, 1);
  return (text != "0.0" && text[0] != '-' ? "+" : "") + text;
}

std::string period_chart(const KeptDay& day) {
  if (day.period_days.empty()) return "";
  // Filled by position: title, caption, slot labels, bars label, bars, line label, line. The empty
  // braces are the three vectors that the loop fills.
  SlotChart chart{
      "Net sales and labour % of the period's days", "Day of the period", {}, "Net sales", {}, "Labour %", {}};
  for (const auto& pd : day.period_days) {
    // Takes the day of the month from a YYYYMMDD date, "19880115" giving "15". A date shorter than
    // six characters would make substr throw.
    chart.slot_labels.push_back(pd.date.substr(6, 2));
    chart.bars.push_back(pd.net_sales);
    std::optional<double> share;
    // The share is pushed even when it is empty, so that labels, bars and line keep the same index
    // for a day; the chart breaks its line at the gap.
    if (pd.net_sales && pd.labour_cost) share = labour_percent(*pd.labour_cost, *pd.net_sales);
    chart.line.push_back(share);
  }
  return "<h3>The period's days</h3>\n" + slot_chart_svg(chart);
}

// Shared by the job code and employee tables. The prefix names the cells: "job" with key 3 gives
// "job-3-hours", and an added "s" gives the totals "jobs-hours" and "jobs-cost". With named set
// there is a Name column, and the foot's first cell spans two columns to stay aligned.
std::string labour_table(const char* heading, const char* key_label, const char* prefix,
                         const std::vector<LabourLine>& lines, bool named) {
  std::string html = std::string("<h3>") + heading + "</h3>\n";
  if (lines.empty()) return html + "<p class=\"note\">No employee time was handed over.</p>\n";
  html += std::string("<table>\n<thead><tr><th>") + key_label + "</th>" + (named ? "<th>Name</th>" : "") +
          "<th class=\"num\">Hours</th><th class=\"num\">Cost</th></tr></thead>\n<tbody>\n";
  // The totals add the unrounded figures, so they can differ from the sum of the printed ones:
  // three lines of 0.333 hours print as 0.33 each and 1.00 in the foot.
  double hours = 0, cost = 0;
  for (const auto& line : lines) {
    const std::string name = std::string(prefix) + "-" + html_text(line.key) + "-";
    hours += line.hours;
    cost += line.cost;
    html += "<tr><td>" + html_text(line.key) + "</td>";
    if (named) html += figure_cell(name + "name", html_text(line.name), "");
    html += figure_cell(name + "hours", money(line.hours)) + figure_cell(name + "cost", money(line.cost)) + "</tr>\n";
  }
  html += std::string("</tbody>\n<tfoot><tr><td") + (named ? " colspan=\"2\"" : "") + ">All</td>" +
          figure_cell(std::string(prefix) + "s-hours", money(hours)) +
          figure_cell(std::string(prefix) + "s-cost", money(cost)) + "</tr></tfoot>\n</table>\n";
  return html;
}

}  // namespace

std::string money(double value) { return format_number(value, 2); }
// Dereferencing selects the overload for a plain double, so this does not call itself.
std::string money(std::optional<double> value) { return value ? money(*value) : "-"; }
std::string percent(std::optional<double> value) { return value ? format_number(*value, 1) : "-"; }

// Divides by the size of the base without its sign, so the result is positive whenever the figure
// rose: from -50 to 25 is +150. A base of 0 or a quotient too large for a double gives none.
std::optional<double> change_percent(std::optional<double> now, std::optional<double> before) {
  if (!now || !before || *before == 0) return std::nullopt;
  double change = (*now - *before) / std::fabs(*before) * 100;
  if (!std::isfinite(change)) return std::nullopt;
  return change;
}

std::string no_poll_days_text(const std::vector<std::string>& days) {
  std::string out;
  for (const auto& day : days) {
    if (!out.empty()) out += ", ";
    // Only the length and the two dashes are tested. The parts are reordered for format_day,
    // "01-02-1988" becoming "19880102"; text of another shape is shown escaped as it stands.
    if (day.size() == 10 && day[2] == '-' && day[5] == '-')
      out += format_day(day.substr(6, 4) + day.substr(0, 2) + day.substr(3, 2));
    else
      out += html_text(day);
  }
  return out;
}

std::string register_totals_section(const KeptDay& day) {
  std::string html =
      "<h2>The register's totals</h2>\n<p>Every total of the POS totals file with a count or an amount today, in "
      "the file's order, and the financial fields the store's instructions post it into.</p>\n";
  // The over/short check rests on the financial fields, not on these totals, so it is shown here
  // as well.
  if (day.pos_totals.empty()) return html + "<p class=\"note\">No total holds a figure.</p>\n" + over_short_check(day);
  html +=
      "<table>\n<thead><tr><th class=\"num\">Record</th><th>Total</th><th class=\"num\">Count</th>"
      "<th class=\"num\">Amount</th><th>Posted into</th></tr></thead>\n<tbody>\n";
  for (const auto& pos : day.pos_totals) {
    const std::string name = "pos-" + std::to_string(pos.record) + "-";
    html += "<tr><td class=\"num\">" + std::to_string(pos.record) + "</td>" +
            figure_cell(name + "name", html_text(pos.name), "") + figure_cell(name + "count", format_count(pos.count)) +
            figure_cell(name + "amount", money(pos.amount)) + "<td>" + field_names(day, pos.fields) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n" + over_short_check(day);
}

std::string context_section(const KeptDay& day) {
  std::string html = "<h2>The day in its week, period and year</h2>\n";
  // The other spans are not looked at without the day's own, so the rows below can compare against
  // it.
  if (!day.context.day) return html + "<p class=\"note\">Without a calendar day, no week, period or year.</p>\n";
  const DayContext& c = day.context;
  html += "<p>From the financial calendar: period " + std::to_string(c.period_number) + ", week " +
          std::to_string(c.week_number) + "; the same weekday of last week is " +
          (c.last_week_date.empty() ? std::string("before the year start")
                                    : figure_span("last-week-date", format_day(c.last_week_date))) +
          ".</p>\n";
  html +=
      "<table>\n<thead><tr><th></th><th class=\"num\">Net sales</th><th class=\"num\">Transactions</th>"
      "<th class=\"num\">Average check</th><th class=\"num\">Labour cost</th><th class=\"num\">Labour %</th>"
      "</tr></thead>\n<tbody>\n";
  // The spans must point at the members of c itself, not at copies, for the address test in the
  // loop to hold.
  const ContextRow rows[] = {{"The day", "day", &c.day},
                             {"Same day last week", "last-week", &c.last_week},
                             {"Week to date", "week", &c.week},
                             {"Period to date", "period", &c.period},
                             {"Year to date", "year", &c.year}};
  for (const auto& row : rows) {
    html += std::string("<tr><td>") + row.label;
    // The two single-day rows are recognised by address and get no day count. Testing that the
    // span has a value comes first, because its days are read through it.
    if (*row.span && row.span != &c.day && row.span != &c.last_week)
      html +=
          " <small>(" + std::to_string((*row.span)->days) + (((*row.span)->days == 1) ? " day" : " days") + ")</small>";
    html += "</td>" + context_cells(row.name, *row.span) + "</tr>\n";
  }
  // Changes are relative, also for the labour share: 20 % last week and 22 % today show as +10.0,
  // not as 2 points.
  html += "<tr class=\"total\"><td>Change against last week, %</td>" +
          figure_cell("change-net-sales", signed_percent(change_percent(net_of(c.day), net_of(c.last_week)))) +
          figure_cell("change-transactions",
                      signed_percent(change_percent(transactions_of(c.day), transactions_of(c.last_week)))) +
          figure_cell("change-average-check", signed_percent(change_percent(check_of(c.day), check_of(c.last_week)))) +
          figure_cell("change-labour-cost", signed_percent(change_percent(cost_of(c.day), cost_of(c.last_week)))) +
          figure_cell("change-labour-percent",
                      signed_percent(change_percent(labour_share_of(c.day), labour_share_of(c.last_week)))) +
          "</tr>\n";
  html += "</tbody>\n</table>\n";
  html +=
      "<p class=\"note\">A \"-\" is a figure the calendar does not have: a day before the year start, or a "
      "field the store's definitions do not name.</p>\n";
  return html + period_chart(day);
}

std::string labour_section(const KeptDay& day) {
  std::string html = "<h2>Labour</h2>\n";
  html +=
      "<p>The time each employee worked on each job code, as the register handed it over, at the hourly rates "
      "of the payroll file.</p>\n";
  // The prefixes keep the cell names of the two tables apart, even where a job code equals an
  // employee's key.
  html += labour_table("By job code", "Job code", "job", day.labour_by_job, false);
  html += labour_table("By employee", "Employee", "employee", day.labour_by_employee, true);
  return html;
}

std::string items_section(const KeptDay& day, const DayTotals& totals) {
  std::string html = "<h2>Sales items sold</h2>\n";
  // Returns before the comparison with net sales, so a day without items shows neither table.
  if (day.items.empty()) return html + "<p class=\"note\">none</p>\n";
  html +=
      "<p>Every item with a sale today, modifier choices included (the fraction of the PLU number), largest "
      "amount first.</p>\n<table>\n<thead><tr><th class=\"num\">PLU</th><th>Name</th><th class=\"num\">Quantity</th>"
      "<th class=\"num\">Amount</th><th class=\"num\">Share of net sales, %</th></tr></thead>\n<tbody>\n";
  double sum = 0;
  for (const auto& item : day.items) {
    // Named after the item's record, not its PLU number.
    std::string name = "item-" + std::to_string(item.record) + "-";
    sum += item.amount;
    std::optional<double> share;
    // With net sales of 0 there is no share, and the cell shows "-" instead of a division by zero.
    if (totals.net_sales != 0) share = item.amount / totals.net_sales * 100;
    html += "<tr>" + figure_cell(name + "plu", format_plu(item.item_number)) +
            figure_cell(name + "name", html_text(item.name), "") +
            figure_cell(name + "quantity", format_count(item.quantity)) +
            figure_cell(name + "amount", money(item.amount)) + figure_cell(name + "share", percent(share)) + "</tr>\n";
  }
  html += "</tbody>\n</table>\n";
  double unknown = 0;
  // The amount is kept as text here; strtod reads its leading number and gives 0 when there is
  // none.
  for (const auto& plu : day.unknown_plus) unknown += std::strtod(plu.amount.c_str(), nullptr);
  // With net sales of 1000, items of 960 and unknown PLUs of 15, this is 40 and the rest below is
  // 25. Both can be negative, when the items come to more than net sales.
  const double difference = totals.net_sales - sum;
  html += "<h3>Items against net sales</h3>\n<table>\n<tbody>\n";
  html += "<tr><td>Net sales of the day</td>" + figure_cell("items-net-sales", money(totals.net_sales)) + "</tr>\n";
  html += "<tr><td>Sold on the items above</td>" + figure_cell("items-total", money(sum)) + "</tr>\n";
  html +=
      "<tr class=\"total\"><td>Not on the items</td>" + figure_cell("items-difference", money(difference)) + "</tr>\n";
  html += "<tr><td>of which sold on PLUs not on file (the unknown PLUs below)</td>" +
          figure_cell("items-unknown-plus", money(unknown)) + "</tr>\n";
  html +=
      "<tr><td>the rest: what the register books outside its PLU totals (open keys, discounts, coupons, "
      "refunds)</td>" +
      figure_cell("items-rest", money(difference - unknown)) + "</tr>\n";
  return html + "</tbody>\n</table>\n";
}

}  // namespace kv::night
