/*
 * Computes statistics of the three history quantities over the table's data rows and turns them
 * into the text cells of the statistics grid. forEachValue walks the statistic columns of every
 * non-header row, converting each non-empty cell with the table's number format.
 * computeHistoryStatistics makes two passes with it: the first gathers count, sum and extremes,
 * the second squares the deviations around the finished means. statisticsCells formats each
 * quantity with fixed decimals, and historyStatisticsGrid chains the two, passing on the first
 * conversion error.
 */
#include "history/HistoryStatistics.h"

#include <cmath>
#include <optional>

#include "history/CellNumbers.h"

namespace zm {
namespace {

constexpr double kBandLow = 0.95, kBandHigh = 1.05;  // the +-5 % band
constexpr double kCpTolerance = 0.1;  // the full +-5 % band as a fraction of the mean

// A count of 0 marks the first value, which sets both extremes instead of being compared with the
// zero defaults.
struct Accumulator {
    int count = 0;
    double sum = 0, minimum = 0, maximum = 0;

    void add(double x) {
        minimum = count == 0 ? x : std::min(minimum, x);
        maximum = count == 0 ? x : std::max(maximum, x);
        sum += x;
        ++count;
    }
};

// Calls visit(quantity, value) for every non-empty cell of every data row;
// returns an error text for the first cell that does not convert.
template <typename Visit>
std::optional<std::string> forEachValue(const HistoryTable& table, const NumberFormat& nf, Visit visit) {
    for (int r = 1; r < table.rowCount(); ++r) {
        const HistoryRow& row = table.row(r);
        if (row.isHeader()) continue;
        for (int q = 0; q < kStatQuantities; ++q) {
            const std::string& cell = row.cells[kStatColumns[q]];
            if (cell.empty()) continue;
            const auto value = parseCellNumber(cell, nf);
            if (!value)
                return "Row " + std::to_string(r) + ", column " + std::to_string(kStatColumns[q]) + ": '" + cell +
                       "' is not a valid number";
            visit(q, *value);
        }
    }
    return std::nullopt;
}

// Cp is 0.1 * mean / (6 * deviation). Example: values 10 and 12 give mean 11 and deviation about
// 1.414, so Cp is 1.1 / 8.485, about 0.130. A zero deviation takes the cap rather than dividing by
// zero.
double capability(double mean, double deviation) {
    if (deviation == 0.0) return kCpCap;
    return std::min(kCpTolerance * mean / (6 * deviation), kCpCap);
}

// Fixed notation with exactly `decimals` decimals, rounded once on the
// exact value (15 significant digits never bind at these decimals).
std::string fixedCell(double value, int decimals, const NumberFormat& nf) {
    return formatFixed(value, 15, decimals, nf);
}

}  // namespace

Result<HistoryStatistics> computeHistoryStatistics(const HistoryTable& table, const NumberFormat& nf) {
    HistoryStatistics result;
    std::array<Accumulator, kStatQuantities> acc{};
    if (auto error = forEachValue(table, nf, [&](int q, double x) { acc[q].add(x); }))
        return Result<HistoryStatistics>::failure(*error);
    std::array<double, kStatQuantities> squares{};
    for (int q = 0; q < kStatQuantities; ++q)
        if (acc[q].count > 0) result.quantities[q].mean = acc[q].sum / acc[q].count;
    // This pass visits the same cells the first pass converted, so its returned error is not
    // checked.
    forEachValue(table, nf, [&](int q, double x) {
        const double d = x - result.quantities[q].mean;
        squares[q] += d * d;
    });
    for (int q = 0; q < kStatQuantities; ++q) {
        QuantityStatistics& s = result.quantities[q];
        if (acc[q].count == 0) continue;
        // One value divides by 1, not 0: its deviation from itself is 0.
        const int m = acc[q].count < 2 ? 2 : acc[q].count;
        s.count = acc[q].count;
        // Sample deviation over count - 1: values 10 and 12 give squares 1 + 1 = 2, divided by 1.
        s.deviation = std::sqrt(squares[q] / (m - 1));
        s.cp = capability(s.mean, s.deviation);
        s.minimum = acc[q].minimum;
        s.maximum = acc[q].maximum;
    }
    return result;
}

StatisticsCells statisticsCells(const HistoryStatistics& statistics, const NumberFormat& nf) {
    StatisticsCells cells;  // strings start empty
    for (int q = 0; q < kStatQuantities; ++q) {
        const QuantityStatistics& s = statistics.quantities[q];
        if (s.count == 0) continue;
        // R gets 3 decimals, Z and Tconst 2; S always gets 3, and Cp follows the quantity's
        // decimals.
        const int decimals = q == static_cast<int>(StatQuantity::R) ? 3 : 2;
        auto& row = cells[q];
        row[0] = fixedCell(s.mean, decimals, nf);
        row[1] = fixedCell(s.deviation, 3, nf);
        // Example: a mean of 11 gives the band 10.45 to 11.55.
        row[2] = fixedCell(s.mean * kBandLow, decimals, nf);
        row[3] = fixedCell(s.mean * kBandHigh, decimals, nf);
        row[4] = fixedCell(s.minimum, decimals, nf);
        row[5] = fixedCell(s.maximum, decimals, nf);
        row[6] = fixedCell(s.cp, decimals, nf);
    }
    return cells;
}

Result<StatisticsCells> historyStatisticsGrid(const HistoryTable& table, const NumberFormat& nf) {
    const Result<HistoryStatistics> statistics = computeHistoryStatistics(table, nf);
    // Result tests false on failure; the error text is passed on unchanged.
    if (!statistics) return Result<StatisticsCells>::failure(statistics.error());
    return statisticsCells(*statistics, nf);
}

}  // namespace zm

