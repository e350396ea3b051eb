// What every day page shares: the document around the content with its
// inline style sheet, and the marked figures a reader finds by name.
#pragma once

#include <string>

namespace kv::night {

// "<!DOCTYPE html>" up to the opening of the body; the title is HTML text
// (its parts from files already escaped).
std::string page_start(const std::string& title);
std::string page_end();

// A table cell (or span) whose text is the figure alone: `figure` is the
// formatted number or word, `name` the data-figure name. Neither is
// escaped here: both are made by the page, not taken from a file (a text
// from a file goes through html_text first). An empty class gives none.
std::string figure_cell(const std::string& name, const std::string& figure, const char* css_class = "num");
std::string figure_span(const std::string& name, const std::string& figure);

}  // namespace kv::night
