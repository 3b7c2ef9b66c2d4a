/*
 * Computes the drawable ranges and tick positions of the report chart axes. valueAxisRange and
 * setPointAxisRange scan the series for finite values, give 0 to 1 when there are none, and pass
 * their limits through drawable. tickStep picks a round step and tickValues lists its multiples
 * within a range.
 */
#include "render/ChartAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zm::render {

using setpoint::ReportQuantity;

namespace {

// A range that can be drawn: finite, and of some width (a single value is
// widened around itself).
AxisRange drawable(double low, double high) {
    // A non-finite or inverted range becomes 0 to 1. A zero-width range is padded by max(1, 5% of
    // |low|): 40 gives 38 to 42, and 100 gives 95 to 105.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) return {0.0, 1.0};
    if (high - low < 1e-9) {
        const double pad = std::max(1.0, std::fabs(low) * 0.05);
        return {low - pad, high + pad};
    }
    return {low, high};
}

}  // namespace

AxisRange valueAxisRange(const setpoint::ReportData& data, ReportQuantity quantity) {
    double smallest = std::numeric_limits<double>::infinity();
    for (const auto& s : data.series)
        for (double v : setpoint::valuesOf(s, quantity))
            if (std::isfinite(v)) smallest = std::min(smallest, v);
    // The smallest value only decides whether the range may be clamped at 0; the limits come from
    // the quantity's axis.
    if (!std::isfinite(smallest)) return {0.0, 1.0};
    const setpoint::QuantityAxis& axis = setpoint::axisOf(data, quantity);
    AxisRange range = drawable(axis.minimum, axis.maximum);
    // A negative figure (a faulty module) stays in view; otherwise the axis
    // shows no values the quantity cannot take.
    if (smallest >= 0.0) range.low = std::max(range.low, 0.0);
    return range;
}

AxisRange setPointAxisRange(const setpoint::ReportData& data) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto& s : data.series)
        for (double t : s.TSet)
            if (std::isfinite(t)) {
                low = std::min(low, t);
                high = std::max(high, t);
            }
    if (!std::isfinite(low)) return {0.0, 1.0};
    // A margin of 6% of the span on each side: 20 to 80 gives 16.4 to 83.6. A single set point
    // gives no margin, and drawable widens it.
    const double pad = (high - low) * 0.06;
    return drawable(low - pad, high + pad);
}

double tickStep(const AxisRange& range, int wanted) {
    const double raw = (range.high - range.low) / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // Rounds raw/magnitude to 1, 2, 5 or 10. A span of 37 with 5 ticks gives raw 7.4, norm 7.4 and
    // step 10; raw 0.23 gives norm 2.3 and step 0.2.
    const double factor = norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0;
    return factor * magnitude;
}

std::vector<double> tickValues(const AxisRange& range, double step) {
    std::vector<double> out;
    // The 1e-9 tolerances keep float rounding from dropping an end tick. Values within a hair of
    // zero print as 0: low -0.3 with step 0.5 starts at ceil(-0.6) = -0, shown as 0.
    for (double v = std::ceil(range.low / step - 1e-9) * step; v <= range.high + step * 1e-9; v += step)
        out.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

}  // namespace zm::render
