#pragma once
// Statistics of one figure over many modules, with the process capability
// against the limits in force.
#include <optional>
#include <vector>

namespace zm {

struct FigureStatistics {
    std::size_t count = 0;
    double mean = 0, minimum = 0, maximum = 0;
    std::optional<double> standardDeviation;  // sample (n - 1); needs two values
    // Cp = (upper - lower) / 6s and Cpk = min(upper - mean, mean - lower) / 3s;
    // only with both limits and a spread above zero.
    std::optional<double> cp, cpk;
};

// Empty when there are no values.
std::optional<FigureStatistics> figureStatistics(const std::vector<double>& values, std::optional<double> lower,
                                                 std::optional<double> upper);

}  // namespace zm
