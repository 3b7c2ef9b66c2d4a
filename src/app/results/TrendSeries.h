#pragma once
// A control chart's content and its layout on a plot area: the figure's
// values over time, the limits in force when every run shown agrees on
// them, and the mean; reduced to one low-high stroke per pixel column so a
// million values draw as fast as a thousand. No Qt: the layout is tested as
// numbers, not pixels.
#include <optional>
#include <string>
#include <vector>

#include "results/ResultsStore.h"

namespace zm::app {

struct TrendSeries {
    std::string quantity;
    std::vector<TrendPoint> points;  // oldest first
    std::optional<double> lower, upper;  // the limits every run had; empty when none or they differ
    bool limitsDiffer = false;
    std::optional<double> mean;  // of the values; empty without values
};

// The series of `points` with the limits the selected runs had (as
// ResultsStore::distinctLimits gives them).
TrendSeries makeTrendSeries(std::string quantity, std::vector<TrendPoint> points,
                            const std::vector<LimitInForce>& distinctLimits);

struct PlotArea {
    int left = 0, top = 0, width = 0, height = 0;
};

// The values that fall on one pixel column, as the y of their extremes.
struct TrendColumn {
    int x = 0;
    double yLow = 0, yHigh = 0;  // yHigh <= yLow: screen y grows downwards
};

struct TrendLayout {
    double firstSeconds = 0, lastSeconds = 0;  // the time axis
    double minimum = 0, maximum = 0;  // the value axis: the values and the lines
    std::vector<TrendColumn> columns;  // left to right, at most one per pixel column
    std::optional<double> lowerY, upperY, meanY;  // the lines' y
    // The y of a value on this layout.
    double yOf(double value, const PlotArea& area) const;
};

// Empty columns and no lines when the series has no points or the area no pixels.
TrendLayout layoutTrend(const TrendSeries& series, const PlotArea& area);

}  // namespace zm::app
