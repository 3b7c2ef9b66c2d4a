#pragma once
// Statistics of a batch of tested coolers over the history table: mean,
// sample standard deviation, the +-5 % band, extremes and the process
// capability Cp for a tolerance of +-5 % of the mean, for R, Z and Tconst.
#include <array>
#include <string>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "history/HistoryTable.h"

namespace zm {

enum class StatQuantity { R = 0, Z = 1, Tconst = 2 };
inline constexpr int kStatQuantities = 3;
// History columns read: R, Z mean, Tconst mean.
inline constexpr std::array<int, kStatQuantities> kStatColumns = {1, 7, 10};
// Cp is capped here, and is this when all values are equal.
inline constexpr double kCpCap = 10.0;

struct QuantityStatistics {
    int count = 0;  // values taken; the rest means nothing while 0
    double mean = 0, deviation = 0, cp = 0, minimum = 0, maximum = 0;
};

struct HistoryStatistics {
    std::array<QuantityStatistics, kStatQuantities> quantities{};

    const QuantityStatistics& of(StatQuantity q) const { return quantities[static_cast<int>(q)]; }
};

// Data rows only; empty cells are skipped. `nf` is the cells' format. Fails
// naming the first cell that does not convert.
Result<HistoryStatistics> computeHistoryStatistics(const HistoryTable& table, const NumberFormat& nf);

// The 3 x 7 value cells of the statistics grid (rows R, Z, Tconst; columns
// Ave, S, Ave-5%, Ave+5%, Min, Max, Cp). A quantity without values shows
// empty cells.
using StatisticsCells = std::array<std::array<std::string, 7>, kStatQuantities>;
StatisticsCells statisticsCells(const HistoryStatistics& statistics, const NumberFormat& nf);

// The statistics grid of a table as the history window and the printout
// show it: the cells when every cell converted, else the error naming the
// cell that did not.
Result<StatisticsCells> historyStatisticsGrid(const HistoryTable& table, const NumberFormat& nf);

// Titles of the statistics grid.
inline constexpr std::array<const char*, 7> kStatisticsColumnTitles = {"Ave", "S", "Ave-5%", "Ave+5%",
                                                                       "Min", "Max", "Cp"};
inline constexpr std::array<const char*, kStatQuantities> kStatisticsRowTitles = {"R", "Z", "Tconst"};

}  // namespace zm
