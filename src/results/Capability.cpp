#include "results/Capability.h"

#include <algorithm>
#include <cmath>

namespace zm {

std::optional<FigureStatistics> figureStatistics(const std::vector<double>& values, std::optional<double> lower,
                                                 std::optional<double> upper) {
    if (values.empty()) return std::nullopt;
    FigureStatistics s;
    s.count = values.size();
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.minimum = *low;
    s.maximum = *high;
    double sum = 0;
    for (const double v : values) sum += v;
    s.mean = sum / static_cast<double>(values.size());
    if (values.size() < 2) return s;
    // Two passes: the squares of the deviations, not of the values, keep
    // the precision for figures far from zero (R near 2 Ohm, Z near 3e-3).
    double squares = 0;
    for (const double v : values) squares += (v - s.mean) * (v - s.mean);
    s.standardDeviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
    if (lower && upper && *s.standardDeviation > 0) {
        s.cp = (*upper - *lower) / (6 * *s.standardDeviation);
        s.cpk = std::min(*upper - s.mean, s.mean - *lower) / (3 * *s.standardDeviation);
    }
    return s;
}

}  // namespace zm
