/*
 * Draws a bar and line chart as one SVG string, with hour charts converted to slot charts first so
 * that there is a single drawing path. The values give two ranges, these give a pair of scales
 * with the same split around zero, and a Frame per scale turns values into heights while Slots
 * turns indexes into horizontal positions. The drawing helpers append to the same string, and SVG
 * paints in that order, so the sequence of calls in slot_chart_svg decides what covers what.
 * Values that are not finite are replaced by zero or skipped before they reach a coordinate.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <vector>

#include "report/html_text.h"

namespace kv::night {
namespace {

// The plot area runs from 70 to 650 across and from 44 to 244 down, 580 by 200 units; the margins
// hold the legend, the scale numbers, the slot labels and the caption.
constexpr double kWidth = 720;
constexpr double kHeight = 290;
constexpr double kLeft = 70;
constexpr double kRight = kWidth - 70;
constexpr double kTop = 44;
constexpr double kBottom = kHeight - 46;
constexpr const char* kBarColour = "#5b7fa8";
constexpr const char* kLineColour = "#b3541e";
constexpr const char* kGridColour = "#d9d9d9";
constexpr const char* kInkColour = "#333333";

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

// A coordinate for the SVG; never NaN or inf whatever it is given.
std::string coordinate(double value) {
  // The clamp keeps the text to ten characters at most, "-1000000.0", well within the buffer.
  // Replacing NaN must come first, since clamp does not remove it.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::clamp(finite_or_zero(value), -1e6, 1e6));
  return text;
}

// Decimals needed to tell neighbouring grid labels apart: a step of 0.5 needs 1, one of 0.05 needs
// 2. The 1e-9 keeps rounding noise in the logarithm of 0.1 from asking for a second decimal. The
// step must be above 0.
int label_decimals(double step) {
  if (step >= 1) return 0;
  return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));  // hours of tiny values stay readable
}

// Maps a value to a height. SVG counts downwards, hence the subtraction from the bottom: on a
// scale of 0 to 1000, 500 lies at 244 - 0.5 * 200 = 144. The scale needs at least one step, or the
// span would be 0.
struct Frame {
  AxisScale scale;
  double y(double value) const {
    double span = scale.high() - scale.low();
    return kBottom - (finite_or_zero(value) - scale.low()) / span * (kBottom - kTop);
  }
};

// The slots across the chart, from the left scale to the right one.
struct Slots {
  std::size_t count = 24;
  // Counting at least one slot avoids a division by zero for an empty chart. With 24 slots a slot
  // is about 24.2 wide and its bar 15.5.
  double width() const { return (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(count, 1)); }
  double centre(std::size_t slot) const { return kLeft + width() * (static_cast<double>(slot) + 0.5); }
  double bar_width() const { return width() * 0.64; }
};

// The content and the extra attributes go in unescaped; callers pass free text through html_text
// first.
void text(std::string& svg, double x, double y, const char* anchor, const std::string& content,
          const char* extra = "") {
  svg += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         content + "</text>\n";
}

void line(std::string& svg, double x1, double y1, double x2, double y2, const char* colour, const char* width) {
  svg += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) + "\" y2=\"" +
         coordinate(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + width + "\"/>\n";
}

// One loop serves both scales and takes its heights from the left one. This works only because
// paired_scales gives both the same number of steps below and above zero.
void grid_and_scales(std::string& svg, const Frame& left, const Frame& right, bool right_scale) {
  int left_decimals = label_decimals(left.scale.step);
  int right_decimals = label_decimals(right.scale.step);
  for (int k = -left.scale.below; k <= left.scale.above; ++k) {
    double y = left.y(k * left.scale.step);
    // The zero line is left out here, as slot_chart_svg draws it darker after the bars.
    if (k != 0) line(svg, kLeft, y, kRight, y, kGridColour, "1");
    text(svg, kLeft - 6, y + 4, "end", format_number(k * left.scale.step, left_decimals));
    if (right_scale) text(svg, kRight + 6, y + 4, "start", format_number(k * right.scale.step, right_decimals));
  }
}

// Every label when they fit, else every n-th, so that none run together.
void slot_labels(std::string& svg, const Slots& slots, const std::vector<std::string>& labels,
                 const std::string& caption) {
  std::size_t widest = 1;
  for (const auto& label : labels) widest = std::max(widest, label.size());
  // Reckons 6.5 units per character. 24 slots with two-character labels have room for 1.86 labels
  // each, so none is dropped; 100 slots have room for 0.45, so every third is written.
  const double room = slots.width() / (6.5 * static_cast<double>(widest));
  const std::size_t every = room >= 1 ? 1 : static_cast<std::size_t>(std::ceil(1 / room));
  for (std::size_t slot = 0; slot < labels.size() && slot < slots.count; slot += every)
    text(svg, slots.centre(slot), kBottom + 16, "middle", html_text(labels[slot]));
  text(svg, (kLeft + kRight) / 2, kBottom + 34, "middle", html_text(caption));
}

void bars(std::string& svg, const Frame& frame, const Slots& slots, const std::vector<std::optional<double>>& values) {
  for (std::size_t slot = 0; slot < values.size() && slot < slots.count; ++slot) {
    double value = finite_or_zero(values[slot].value_or(0));
    if (value == 0) continue;
    // A bar spans from zero to its value on either side: for -50 the top is the zero line and the
    // bottom the value, so the height is not negative.
    double top = frame.y(std::max(value, 0.0));
    double bottom = frame.y(std::min(value, 0.0));
    svg += "<rect x=\"" + coordinate(slots.centre(slot) - slots.bar_width() / 2) + "\" y=\"" + coordinate(top) +
           "\" width=\"" + coordinate(slots.bar_width()) + "\" height=\"" + coordinate(bottom - top) + "\" fill=\"" +
           kBarColour + "\"/>\n";
  }
}

// A polyline per run of slots with a value: a missing one breaks the line.
void polyline(std::string& svg, const Frame& frame, const Slots& slots,
              const std::vector<std::optional<double>>& values) {
  std::string points;
  // Kept apart and appended last, so that the dots lie over the lines. They also make a lone value
  // between two gaps visible, which a polyline of one point would not.
  std::string dots;
  auto flush = [&] {
    if (!points.empty())
      svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>\n";
    points.clear();
  };
  for (std::size_t slot = 0; slot < values.size() && slot < slots.count; ++slot) {
    if (!values[slot] || !std::isfinite(*values[slot])) {
      flush();
      continue;
    }
    std::string x = coordinate(slots.centre(slot));
    std::string y = coordinate(frame.y(*values[slot]));
    if (!points.empty()) points += ' ';
    points += x + "," + y;
    dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\" fill=\"" + kLineColour + "\"/>\n";
  }
  flush();
  svg += dots;
}

void legend(std::string& svg, const SlotChart& chart) {
  svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"10\" width=\"14\" height=\"10\" fill=\"" + kBarColour + "\"/>\n";
  text(svg, kLeft + 20, 19, "start",
       html_text(chart.bars_label) + (chart.line_label.empty() ? "" : " (bars, left scale)"));
  if (chart.line_label.empty()) return;
  double x = kLeft + 340;
  line(svg, x, 15, x + 16, 15, kLineColour, "2");
  svg += "<circle cx=\"" + coordinate(x + 8) + "\" cy=\"15\" r=\"2.5\" fill=\"" + kLineColour + "\"/>\n";
  text(svg, x + 22, 19, "start", html_text(chart.line_label) + " (line, right scale)");
}

// Starts from 0 to 0, so the range holds zero whatever the values; a missing value counts as 0 and
// does not widen it.
ValueRange range_of(const std::vector<std::optional<double>>& values) {
  ValueRange range;
  for (const auto& value : values) {
    range.lowest = std::min(range.lowest, finite_or_zero(value.value_or(0)));
    range.highest = std::max(range.highest, finite_or_zero(value.value_or(0)));
  }
  return range;
}

// The least of 1, 2 and 5 times a power of ten that is at least `value`.
double round_step(double value) {
  // The value must be above 0 for the logarithm; fitted_scales calls this only then.
  double magnitude = std::pow(10.0, std::floor(std::log10(value)));
  // The tolerance lets a value a hair above a round step, through division noise, keep that step.
  // 37 gives 50; 70 passes all three and gives 100 below.
  for (double multiple : {1.0, 2.0, 5.0})
    if (multiple * magnitude >= value * (1 - 1e-9)) return multiple * magnitude;
  return 10 * magnitude;
}

// Every split of 3 to 6 steps into steps below and above zero, each range
// given the round step that reaches its ends; the split whose scales leave
// least of the chart empty (summed over the ranges) wins.
std::vector<AxisScale> fitted_scales(std::span<const ValueRange> given) {
  std::vector<ValueRange> ranges;
  bool negative = false;
  bool positive = false;
  for (const auto& range : given) {
    ValueRange held{std::min(0.0, finite_or_zero(range.lowest)), std::max(0.0, finite_or_zero(range.highest))};
    // Two finite ends can still lie too far apart for a double; such a range is treated as empty.
    if (!std::isfinite(held.highest - held.lowest)) held = {};
    negative = negative || held.lowest < 0;
    positive = positive || held.highest > 0;
    ranges.push_back(held);
  }
  std::vector<AxisScale> best(ranges.size());
  if (!negative && !positive) return best;
  double best_waste = std::numeric_limits<double>::infinity();
  for (int steps = 3; steps <= 6; ++steps) {
    for (int below = 0; below <= steps; ++below) {
      int above = steps - below;
      // The signs are pooled over the ranges: if one of them goes below zero, both scales need
      // steps there, even where the other has only positive values.
      if ((negative && below == 0) || (positive && above == 0)) continue;
      std::vector<AxisScale> scales;
      double waste = 0;
      for (const auto& range : ranges) {
        // The larger of the two sides sets the step. A range of 0 to 870 over five steps above
        // zero needs 174, rounded to 200, so the scale ends at 1000 and the waste is 1000 / 870 =
        // 1.15; three, four and six steps end at 1500, 2000 and 1200, so five win.
        double reach = std::max(below ? -range.lowest / below : 0.0, above ? range.highest / above : 0.0);
        double step = reach > 0 ? round_step(reach) : 1;
        scales.push_back({step, below, above});
        if (reach > 0) waste += steps * step / (range.highest - range.lowest);
      }
      // The margin keeps rounding noise from replacing an equally good split, so on a tie the
      // earlier one, with no more steps, stays.
      if (waste < best_waste * (1 - 1e-9)) {
        best_waste = waste;
        best = scales;
      }
    }
  }
  return best;
}

}  // namespace

AxisScale axis_scale(ValueRange range) { return fitted_scales({&range, 1})[0]; }

std::array<AxisScale, 2> paired_scales(ValueRange left, ValueRange right) {
  ValueRange ranges[] = {left, right};
  auto scales = fitted_scales(ranges);
  return {scales[0], scales[1]};
}

std::string slot_chart_svg(const SlotChart& chart) {
  auto scales = paired_scales(range_of(chart.bars), range_of(chart.line));
  Frame left{scales[0]};
  Frame right{scales[1]};
  // Takes the longer of labels and bars, so bars without a label are still drawn; line values past
  // that count are not.
  Slots slots{std::max(chart.slot_labels.size(), chart.bars.size())};
  std::string title = html_text(chart.title);
  std::string svg = "<svg viewBox=\"0 0 " + coordinate(kWidth) + " " + coordinate(kHeight) +
                    "\" role=\"img\" aria-label=\"" + title + "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"" +
                    kInkColour + "\">\n";
  svg += "<title>" + title + "</title>\n";
  legend(svg, chart);
  const bool has_line = !chart.line_label.empty();
  grid_and_scales(svg, left, right, has_line);
  slot_labels(svg, slots, chart.slot_labels, chart.caption);
  bars(svg, left, slots, chart.bars);
  if (has_line) polyline(svg, right, slots, chart.line);
  // The axes come after bars and line so that they stay visible over them. Both scales share this
  // zero height.
  double zero = left.y(0);
  line(svg, kLeft, zero, kRight, zero, kInkColour, "1");
  line(svg, kLeft, kTop, kLeft, kBottom, kInkColour, "1");
  if (has_line) line(svg, kRight, kTop, kRight, kBottom, kInkColour, "1");
  svg += "</svg>\n";
  return svg;
}

// The hours are passed on as present values, so an hour of 0 keeps the line connected at zero
// instead of breaking it. An empty line label leaves the line out, as for any slot chart.
std::string hour_chart_svg(const HourChart& chart) {
  SlotChart slots{chart.title, "Hour of the day", {}, chart.bars.label, {}, chart.line.label, {}};
  for (std::size_t hour = 0; hour < 24; ++hour) {
    // Room for two digits and the terminator; the labels run from "00" to "23".
    char label[4];
    std::snprintf(label, sizeof label, "%02zu", hour);
    slots.slot_labels.push_back(label);
    slots.bars.push_back(chart.bars.values[hour]);
    slots.line.push_back(chart.line.values[hour]);
  }
  return slot_chart_svg(slots);
}

}  // namespace kv::night
