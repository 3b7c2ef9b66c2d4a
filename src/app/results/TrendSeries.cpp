#include "app/results/TrendSeries.h"

#include <algorithm>
#include <cmath>

namespace zm::app {

TrendSeries makeTrendSeries(std::string quantity, std::vector<TrendPoint> points,
                            const std::vector<LimitInForce>& distinctLimits) {
    TrendSeries series;
    series.quantity = std::move(quantity);
    series.points = std::move(points);
    if (distinctLimits.size() == 1) {
        series.lower = distinctLimits.front().lower;
        series.upper = distinctLimits.front().upper;
    } else {
        series.limitsDiffer = distinctLimits.size() > 1;
    }
    if (!series.points.empty()) {
        // Kahan summation: a million values of similar size keep their mean
        // to the last digit shown.
        double sum = 0, carry = 0;
        for (const TrendPoint& p : series.points) {
            const double y = p.value - carry;
            const double t = sum + y;
            carry = (t - sum) - y;
            sum = t;
        }
        series.mean = sum / static_cast<double>(series.points.size());
    }
    return series;
}

double TrendLayout::yOf(double value, const PlotArea& area) const {
    const double span = maximum - minimum;
    return area.top + (maximum - value) / span * (area.height - 1);
}

TrendLayout layoutTrend(const TrendSeries& series, const PlotArea& area) {
    TrendLayout layout;
    if (series.points.empty() || area.width < 1 || area.height < 1) return layout;
    layout.firstSeconds = series.points.front().startedSeconds;
    layout.lastSeconds = series.points.back().startedSeconds;
    double low = series.points.front().value, high = low;
    for (const TrendPoint& p : series.points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // The lines stay on the chart even when every value lies far inside them.
    for (const std::optional<double>& line : {series.lower, series.upper, series.mean}) {
        if (!line) continue;
        low = std::min(low, *line);
        high = std::max(high, *line);
    }
    // A margin of 5 % keeps the extremes off the frame; equal values get a
    // range of their own so they draw in the middle.
    const double margin = high > low ? (high - low) * 0.05 : std::max(std::fabs(high) * 0.05, 1.0);
    layout.minimum = low - margin;
    layout.maximum = high + margin;

    const double duration = layout.lastSeconds - layout.firstSeconds;
    auto xOf = [&](double seconds) {
        if (duration <= 0) return area.left + (area.width - 1) / 2;
        const int offset = static_cast<int>((seconds - layout.firstSeconds) / duration * (area.width - 1));
        return area.left + std::clamp(offset, 0, area.width - 1);
    };
    // The points are in time order, so each column's points are adjacent.
    for (const TrendPoint& p : series.points) {
        const int x = xOf(p.startedSeconds);
        const double y = layout.yOf(p.value, area);
        if (layout.columns.empty() || layout.columns.back().x != x) {
            layout.columns.push_back({x, y, y});
        } else {
            TrendColumn& column = layout.columns.back();
            column.yLow = std::max(column.yLow, y);
            column.yHigh = std::min(column.yHigh, y);
        }
    }
    if (series.lower) layout.lowerY = layout.yOf(*series.lower, area);
    if (series.upper) layout.upperY = layout.yOf(*series.upper, area);
    if (series.mean) layout.meanY = layout.yOf(*series.mean, area);
    return layout;
}

}  // namespace zm::app
