// The pages' figures for a spreadsheet: every data-figure marker of the
// night's pages, read off the pages themselves so that the files can never
// say other than the pages do.
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "base/data_text.h"
#include "report/day_report.h"

namespace kv::night {
namespace {

struct PageFigures {
  std::string page;
  std::vector<std::pair<std::string, std::string>> figures;  // name, text as shown
};

std::string unescaped_html(const std::string& text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},         {"&quot;", "\""},
      {"&#39;", "'"}, {"&nbsp;", " "}, {"&ndash;", "\u2013"}, {"&minus;", "-"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, plain] : kEntities) {
        if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out += plain;
          i += std::char_traits<char>::length(entity);
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Every data-figure="NAME">TEXT< of the page, in its order: a name of one
// or more characters up to its quote, right after it the ">", the text up to
// the next "<".
PageFigures figures_of(const std::string& page, const std::string& html) {
  PageFigures out{page, {}};
  static constexpr std::string_view kMarker = "data-figure=\"";
  for (std::size_t at = html.find(kMarker); at != std::string::npos;) {
    const std::size_t name = at + kMarker.size();
    const std::size_t quote = html.find('"', name);
    const std::size_t text = quote + 2;
    const std::size_t end = quote != std::string::npos && quote > name && html.compare(quote, 2, "\">") == 0
                                ? html.find('<', text)
                                : std::string::npos;
    if (end == std::string::npos) {
      at = html.find(kMarker, at + 1);
      continue;
    }
    out.figures.emplace_back(unescaped_html(html.substr(name, quote - name)),
                             unescaped_html(html.substr(text, end - text)));
    at = html.find(kMarker, end + 1);
  }
  return out;
}

std::vector<PageFigures> all_figures(const NightReport& night) {
  std::vector<PageFigures> pages;
  pages.push_back(figures_of("index.html", index_page(night)));
  for (const auto& store : night.stores)
    pages.push_back(figures_of(store_page_name(store.store), store_page(night, store)));
  return pages;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(\.[0-9]+)? and nothing else.
bool plain_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  if (i == text.size() || !is_digit(text[i])) return false;
  if (text[i++] != '0')
    while (i < text.size() && is_digit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    const std::size_t first = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == first) return false;
  }
  return i == text.size();
}

// The figure as a number ("1,300.50" is 1300.50, "+5.2" is 5.2); empty for
// a text that is no number ("-", a date, a name).
std::string value_of(const std::string& shown) {
  std::string plain;
  for (char c : shown)
    if (c != ',') plain += c;
  if (!plain.empty() && plain[0] == '+') plain.erase(0, 1);
  return plain_number(plain) ? plain : "";
}



}  // namespace

std::string night_json(const NightReport& night) {
  std::string json = "{\n  \"night\": " + json_string(night.date) +
                     ",\n  \"trading_day\": " + json_string(trading_day(night)) + ",\n  \"pages\": [";
  const auto pages = all_figures(night);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    json += std::string(p ? "," : "") + "\n    {\"page\": " + json_string(pages[p].page) + ", \"figures\": {";
    for (std::size_t f = 0; f < pages[p].figures.size(); ++f) {
      const auto& [name, shown] = pages[p].figures[f];
      const std::string value = value_of(shown);
      json += std::string(f ? "," : "") + "\n      " + json_string(name) + ": {\"shown\": " + json_string(shown) +
              ", \"value\": " + (value.empty() ? "null" : value) + "}";
    }
    json += "\n    }}";
  }
  return json + "\n  ]\n}\n";
}

std::string night_csv(const NightReport& night) {
  std::string csv = "night,trading_day,page,figure,shown,value\n";
  const std::string head = csv_cell(night.date) + "," + csv_cell(trading_day(night)) + ",";
  for (const auto& page : all_figures(night))
    for (const auto& [name, shown] : page.figures)
      csv += head + csv_cell(page.page) + "," + csv_cell(name) + "," + csv_cell(shown) + "," + value_of(shown) + "\n";
  return csv;
}

}  // namespace kv::night
