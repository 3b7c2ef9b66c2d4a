#pragma once
// Statistics of one figure over many modules, with the process capability
// against the limits in force.
#include <cstddef>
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

// From figures summed up elsewhere: `squaredDeviations` is the sum of the
// squared deviations of the values from their mean. Empty when count is 0.
std::optional<FigureStatistics> figureStatistics(std::size_t count, double mean, double squaredDeviations,
                                                 double minimum, double maximum, std::optional<double> lower,
                                                 std::optional<double> upper);

// Empty when there are no values.
std::optional<FigureStatistics> figureStatistics(const std::vector<double>& values, std::optional<double> lower,
                                                 std::optional<double> upper);

}  // namespace zm
