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

constexpr double kWidth = 720;
constexpr double kHeight = 290;
constexpr double kLeft = 70;
constexpr double kRight = kWidth - 70;
constexpr double kTop = 44;
constexpr double kBottom = kHeight - 46;
constexpr double kSlot = (kRight - kLeft) / 24;
constexpr double kBarWidth = kSlot * 0.64;
constexpr const char* kBarColour = "#5b7fa8";
constexpr const char* kLineColour = "#b3541e";
constexpr const char* kGridColour = "#d9d9d9";
constexpr const char* kInkColour = "#333333";

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

// A coordinate for the SVG; never NaN or inf whatever it is given.
std::string coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::clamp(finite_or_zero(value), -1e6, 1e6));
  return text;
}

int label_decimals(double step) {
  if (step >= 1) return 0;
  return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));  // hours of tiny values stay readable
}

struct Frame {
  AxisScale scale;
  double y(double value) const {
    double span = scale.high() - scale.low();
    return kBottom - (finite_or_zero(value) - scale.low()) / span * (kBottom - kTop);
  }
};

double slot_centre(int hour) { return kLeft + kSlot * (hour + 0.5); }

void text(std::string& svg, double x, double y, const char* anchor, const std::string& content,
          const char* extra = "") {
  svg += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         content + "</text>\n";
}

void line(std::string& svg, double x1, double y1, double x2, double y2, const char* colour, const char* width) {
  svg += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) + "\" y2=\"" +
         coordinate(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + width + "\"/>\n";
}

void grid_and_scales(std::string& svg, const Frame& left, const Frame& right) {
  int left_decimals = label_decimals(left.scale.step);
  int right_decimals = label_decimals(right.scale.step);
  for (int k = -left.scale.below; k <= left.scale.above; ++k) {
    double y = left.y(k * left.scale.step);
    if (k != 0) line(svg, kLeft, y, kRight, y, kGridColour, "1");
    text(svg, kLeft - 6, y + 4, "end", format_number(k * left.scale.step, left_decimals));
    text(svg, kRight + 6, y + 4, "start", format_number(k * right.scale.step, right_decimals));
  }
  for (int hour = 0; hour < 24; ++hour) {
    char label[4];
    std::snprintf(label, sizeof label, "%02d", hour);
    text(svg, slot_centre(hour), kBottom + 16, "middle", label);
  }
  text(svg, (kLeft + kRight) / 2, kBottom + 34, "middle", "Hour of the day");
}

void bars(std::string& svg, const Frame& frame, const HourSeries& series) {
  for (int hour = 0; hour < 24; ++hour) {
    double value = finite_or_zero(series.values[static_cast<std::size_t>(hour)]);
    if (value == 0) continue;
    double top = frame.y(std::max(value, 0.0));
    double bottom = frame.y(std::min(value, 0.0));
    svg += "<rect x=\"" + coordinate(slot_centre(hour) - kBarWidth / 2) + "\" y=\"" + coordinate(top) + "\" width=\"" +
           coordinate(kBarWidth) + "\" height=\"" + coordinate(bottom - top) + "\" fill=\"" + kBarColour + "\"/>\n";
  }
}

void polyline(std::string& svg, const Frame& frame, const HourSeries& series) {
  std::string points;
  std::string dots;
  for (int hour = 0; hour < 24; ++hour) {
    std::string x = coordinate(slot_centre(hour));
    std::string y = coordinate(frame.y(series.values[static_cast<std::size_t>(hour)]));
    if (!points.empty()) points += ' ';
    points += x + "," + y;
    dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\" fill=\"" + kLineColour + "\"/>\n";
  }
  svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>\n";
  svg += dots;
}

void legend(std::string& svg, const HourChart& chart) {
  svg += "<rect x=\"" + coordinate(kLeft) + "\" y=\"10\" width=\"14\" height=\"10\" fill=\"" + kBarColour + "\"/>\n";
  text(svg, kLeft + 20, 19, "start", html_text(chart.bars.label) + " (bars, left scale)");
  double x = kLeft + 340;
  line(svg, x, 15, x + 16, 15, kLineColour, "2");
  svg += "<circle cx=\"" + coordinate(x + 8) + "\" cy=\"15\" r=\"2.5\" fill=\"" + kLineColour + "\"/>\n";
  text(svg, x + 22, 19, "start", html_text(chart.line.label) + " (line, right scale)");
}

ValueRange range_of(const HourSeries& series) {
  ValueRange range;
  for (double value : series.values) {
    range.lowest = std::min(range.lowest, finite_or_zero(value));
    range.highest = std::max(range.highest, finite_or_zero(value));
  }
  return range;
}

// The least of 1, 2 and 5 times a power of ten that is at least `value`.
double round_step(double value) {
  double magnitude = std::pow(10.0, std::floor(std::log10(value)));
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
      if ((negative && below == 0) || (positive && above == 0)) continue;
      std::vector<AxisScale> scales;
      double waste = 0;
      for (const auto& range : ranges) {
        double reach = std::max(below ? -range.lowest / below : 0.0, above ? range.highest / above : 0.0);
        double step = reach > 0 ? round_step(reach) : 1;
        scales.push_back({step, below, above});
        if (reach > 0) waste += steps * step / (range.highest - range.lowest);
      }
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

std::string hour_chart_svg(const HourChart& chart) {
  auto scales = paired_scales(range_of(chart.bars), range_of(chart.line));
  Frame left{scales[0]};
  Frame right{scales[1]};
  std::string title = html_text(chart.title);
  std::string svg = "<svg viewBox=\"0 0 " + coordinate(kWidth) + " " + coordinate(kHeight) +
                    "\" role=\"img\" aria-label=\"" + title + "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"" +
                    kInkColour + "\">\n";
  svg += "<title>" + title + "</title>\n";
  legend(svg, chart);
  grid_and_scales(svg, left, right);
  bars(svg, left, chart.bars);
  polyline(svg, right, chart.line);
  double zero = left.y(0);
  line(svg, kLeft, zero, kRight, zero, kInkColour, "1");
  line(svg, kLeft, kTop, kLeft, kBottom, kInkColour, "1");
  line(svg, kRight, kTop, kRight, kBottom, kInkColour, "1");
  svg += "</svg>\n";
  return svg;
}

}  // namespace kv::night
