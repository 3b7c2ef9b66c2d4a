#include "results/Capability.h"

#include <algorithm>
#include <cmath>

namespace zm {

std::optional<FigureStatistics> figureStatistics(std::size_t count, double mean, double squaredDeviations,
                                                 double minimum, double maximum, std::optional<double> lower,
                                                 std::optional<double> upper) {
    if (count == 0) return std::nullopt;
    FigureStatistics s;
    s.count = count;
    s.mean = mean;
    s.minimum = minimum;
    s.maximum = maximum;
    if (count < 2) return s;
    // Equal values have no spread at all, whatever the rounding of a sum
    // left over; and rounding never makes a sum of squares negative.
    const double squares = minimum == maximum ? 0.0 : std::max(squaredDeviations, 0.0);
    s.standardDeviation = std::sqrt(squares / static_cast<double>(count - 1));
    if (lower && upper && *s.standardDeviation > 0) {
        s.cp = (*upper - *lower) / (6 * *s.standardDeviation);
        s.cpk = std::min(*upper - s.mean, s.mean - *lower) / (3 * *s.standardDeviation);
    }
    return s;
}

std::optional<FigureStatistics> figureStatistics(const std::vector<double>& values, std::optional<double> lower,
                                                 std::optional<double> upper) {
    if (values.empty()) return std::nullopt;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    double sum = 0;
    for (const double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    // Two passes: the squares of the deviations, not of the values, keep
    // the precision for figures far from zero (R near 2 Ohm, Z near 3e-3).
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    return figureStatistics(values.size(), mean, squares, *low, *high, lower, upper);
}

}  // namespace zm
