#pragma once
// The scales of the report's charts: the value axis of each quantity, the
// set-point axis, and their tick marks.
#include <vector>

#include "setpoint/ReportCharts.h"

namespace zm::render {

struct AxisRange {
    double low = 0.0;
    double high = 1.0;
};

// The left axis: the limits the run's figures give (largest and smallest
// widened by 1.05 times their distance, a single value widened around
// itself). None of the quantities can be negative: while no figure is, the
// axis starts at 0 or above.
AxisRange valueAxisRange(const setpoint::ReportData& data, setpoint::ReportQuantity quantity);

// The bottom axis: the set points of all series, with a margin.
AxisRange setPointAxisRange(const setpoint::ReportData& data);

// Tick spacing of 1, 2 or 5 times a power of ten, about `wanted` ticks.
double tickStep(const AxisRange& range, int wanted);

// The multiples of `step` within the range.
std::vector<double> tickValues(const AxisRange& range, double step);

}  // namespace zm::render
