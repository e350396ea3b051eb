/*
 * Wraps a day page in its HTML shell and marks the figures in it. The text of page_start comes
 * first, then the page's content, then page_end, which closes what page_start left open. The two
 * figure functions write the data-figure attribute in the shape that figures_of in night_data.cpp
 * looks for: the name in double quotes, the closing bracket right after it, then the text up to
 * the next opening bracket. So the attribute has to stay last in its tag, and a figure holding a
 * tag of its own would be cut short there.
 */
#include "report/page_frame.h"

namespace kv::night {
namespace {

// Plain, printable on A4 portrait: no colours a printer would lose the
// figures in, tables that keep their header on each printed page.
constexpr const char* kStyle = R"(
body { font-family: "Helvetica Neue", Arial, sans-serif; color: #222; margin: 2em auto; max-width: 52em;
       padding: 0 1em; line-height: 1.35; }
h1 { font-size: 1.5em; margin: 0 0 0.2em 0; }
h2 { font-size: 1.15em; margin: 1.6em 0 0.5em 0; border-bottom: 1px solid #999; padding-bottom: 0.15em; }
h3 { font-size: 1em; margin: 1.2em 0 0.4em 0; }
p { margin: 0.4em 0; }
nav { font-size: 0.9em; margin-bottom: 1em; }
a { color: #1f4e79; }
table { border-collapse: collapse; margin: 0.4em 0 0.8em 0; }
th, td { padding: 0.2em 0.6em; border-bottom: 1px solid #ddd; text-align: left; vertical-align: top; }
th { background: #f0f0f0; font-weight: 600; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
td.num { white-space: nowrap; }
tfoot td, tr.total td { font-weight: 600; border-top: 2px solid #999; }
table.facts th { background: none; text-align: left; font-weight: normal; color: #555; }
table.facts td { font-weight: 600; }
.figures { display: flex; flex-wrap: wrap; gap: 0.6em; margin: 0.5em 0; }
.figure { border: 1px solid #ccc; padding: 0.4em 0.8em; min-width: 9em; }
.figure .label { display: block; font-size: 0.8em; color: #555; }
.figure .value { font-size: 1.25em; font-weight: 600; }
.note { color: #555; }
.warn { color: #8a1f11; font-weight: 600; }
.day { font-size: 1.05em; }
.attention { border-left: 4px solid #8a1f11; padding: 0.1em 0.8em; margin: 0.8em 0; background: #fbf3f2; }
.attention h2 { border: none; margin-top: 0.4em; color: #8a1f11; }
tr.unfinished td { color: #8a1f11; }
td.store { white-space: nowrap; }
tr.closed td { color: #777; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 0.9em; background: #f3f3f3; padding: 0 0.2em; }
svg { width: 100%; height: auto; max-width: 46em; display: block; margin: 0.4em 0; }
pre { white-space: pre-wrap; font-size: 0.9em; background: #f7f7f7; padding: 0.5em; }
@page { size: A4 portrait; margin: 15mm; }
@media print {
  body { margin: 0; max-width: none; font-size: 10pt; }
  nav { display: none; }
  h2 { break-after: avoid; }
  svg, tr, .figure { break-inside: avoid; }
  thead { display: table-header-group; }
  th { background: none; }
}
)";

}  // namespace

// The style sheet is copied into the head, so a page carries its own layout. The title goes in as
// it is given.
std::string page_start(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

std::string page_end() { return "</body>\n</html>\n"; }

// The pointer is read at once to see whether the class is empty, so it must not be null; pass ""
// for a cell without a class.
std::string figure_cell(const std::string& name, const std::string& figure, const char* css_class) {
  std::string cell = "<td";
  if (*css_class) cell += std::string(" class=\"") + css_class + "\"";
  // The class stands before data-figure because the spreadsheet reader skips a marker whose name
  // is not followed directly by the end of the tag.
  return cell + " data-figure=\"" + name + "\">" + figure + "</td>";
}

// The same marker for a figure outside a table cell.
std::string figure_span(const std::string& name, const std::string& figure) {
  return "<span data-figure=\"" + name + "\">" + figure + "</span>";
}

}  // namespace kv::night
