// The day pages' charts: 24 hours as bars on a left scale and a line on a
// right scale, drawn as plain inline SVG. Scales run from a round minimum
// to a round maximum in steps of 1, 2 or 5 times a power of ten, and
// always hold zero, so that refunds (negative hours) draw below the zero
// line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kv::night {

struct AxisScale {
  double step = 1;
  int below = 0;  // steps below zero
  int above = 1;  // steps above zero
  double low() const { return -below * step; }
  double high() const { return above * step; }
  bool operator==(const AxisScale&) const = default;
};

struct ValueRange {
  double lowest = 0;
  double highest = 0;
};

// The round scale holding zero and every value of the range, in 3 to 6
// steps, the one that leaves least of the chart empty; 0 to 1 when there
// is nothing but zero.
AxisScale axis_scale(ValueRange range);

// Two scales with as many steps below and above zero, so that their zero
// lines and grid lines fall together, chosen as the pair that leaves least
// of the chart empty.
std::array<AxisScale, 2> paired_scales(ValueRange left, ValueRange right);

struct HourSeries {
  std::string label;  // plain text, escaped by the chart
  std::array<double, 24> values{};
};

struct HourChart {
  std::string title;  // plain text
  HourSeries bars;    // left scale
  HourSeries line;    // right scale
};

std::string hour_chart_svg(const HourChart& chart);

// Any number of slots (the days of a period, the stores of a night, the
// nights kept): bars on the left scale, a line on the right one. A slot
// without a value draws no bar, and the line breaks there. No line when
// line_label is empty.
struct SlotChart {
  std::string title;    // plain text
  std::string caption;  // under the slots, plain text
  std::vector<std::string> slot_labels;
  std::string bars_label;
  std::vector<std::optional<double>> bars;
  std::string line_label;
  std::vector<std::optional<double>> line;
};

std::string slot_chart_svg(const SlotChart& chart);

}  // namespace kv::night
