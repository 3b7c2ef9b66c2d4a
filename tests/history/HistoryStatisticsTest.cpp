/*
 * Computes statistics for three table columns (R in column 1, Z in column 7, Tconst in column 10)
 * over the data rows, skipping header rows and empty cells. For each quantity it gives count,
 * mean, sample deviation, limits, extremes and Cp, and formats them as text cells. The first value
 * is passed as the tests' R, Z and Tconst rows. R uses three decimals; Z and Tconst use two,
 * except the deviation, which uses three. An unreadable cell turns the whole result into an error
 * that quotes the cell text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "history/HistoryStatistics.h"

namespace zm {
namespace {

const NumberFormat point{'.', ','};
const NumberFormat comma{',', ' '};

// One data row per (R, Z, Tconst); empty text leaves the cell empty.
HistoryTable tableOf(std::initializer_list<std::array<const char*, 3>> rows, bool withHeader = true) {
    std::vector<HistoryCells> block;
    if (withHeader) {
        HistoryCells h;
        h[1] = "#T";
        h[7] = "999";  // header rows never count, whatever they hold
        h[10] = "999";
        block.push_back(h);
    }
    for (const auto& r : rows) {
        HistoryCells c;
        c[1] = r[0];
        c[7] = r[1];
        c[10] = r[2];
        block.push_back(c);
    }
    HistoryTable table;
    table.appendBlock(block);
    return table;
}

TEST(HistoryStatistics, OneValueHasNoSpreadAndCappedCp) {
    const Result<HistoryStatistics> s = computeHistoryStatistics(tableOf({{"1.500", "0.70", "6.50"}}), point);
    ASSERT_TRUE(s.ok()) << s.error();
    const auto cells = statisticsCells(*s, point);
    // Cells are mean, S, two limits, minimum, maximum, Cp; the limits 1.425 and 1.575 are 0.95 and
    // 1.05 times the mean 1.500, and with S = 0 Cp is capped.
    const std::array<std::string, 7> r = {"1.500", "0.000", "1.425", "1.575", "1.500", "1.500", "10.000"};
    EXPECT_EQ(cells[0], r);
    EXPECT_EQ(cells[1][0], "0.70");
    EXPECT_EQ(cells[1][1], "0.000");  // S with 3 decimals, the rest with 2
    EXPECT_EQ(cells[1][6], "10.00");
}

TEST(HistoryStatistics, TwoValuesUseTheSampleDeviation) {
    const Result<HistoryStatistics> s = computeHistoryStatistics(tableOf({{"1.0", "0.5", "5"}, {"1.2", "0.5", "5"}}), point);
    ASSERT_TRUE(s.ok()) << s.error();
    const QuantityStatistics& r = s->of(StatQuantity::R);
    EXPECT_EQ(r.count, 2);
    EXPECT_NEAR(r.mean, 1.1, 1e-12);
    // Values 1.0 and 1.2 lie 0.1 either side of the mean 1.1; the squares sum to 0.02, divided by
    // n-1 = 1, so S = sqrt(0.02) ≈ 0.141.
    EXPECT_NEAR(r.deviation, std::sqrt(0.02), 1e-12);
    // The limits 1.045 and 1.155 are 0.11 apart, so Cp = 0.11/(6 × 0.1414) ≈ 0.130.
    EXPECT_NEAR(r.cp, 0.11 / (6 * std::sqrt(0.02)), 1e-12);
    const auto cells = statisticsCells(*s, point);
    EXPECT_EQ(cells[0][0], "1.100");
    EXPECT_EQ(cells[0][1], "0.141");
    EXPECT_EQ(cells[0][6], "0.130");
    EXPECT_EQ(s->of(StatQuantity::Z).cp, kCpCap) << "equal values: S is 0";
}

TEST(HistoryStatistics, ExtremesAreTheTrueOnesBeyondPlusMinusHundred) {
    const Result<HistoryStatistics> s =
        computeHistoryStatistics(tableOf({{"150", "-120", "0.5"}, {"250", "-130", "0.7"}}), point);
    ASSERT_TRUE(s.ok()) << s.error();
    // Minimum and maximum hold the actual values, even far outside ±100 and negative.
    EXPECT_EQ(s->of(StatQuantity::R).minimum, 150);
    EXPECT_EQ(s->of(StatQuantity::R).maximum, 250);
    EXPECT_EQ(s->of(StatQuantity::Z).minimum, -130);
    EXPECT_EQ(s->of(StatQuantity::Z).maximum, -120);
    EXPECT_EQ(s->of(StatQuantity::Tconst).minimum, 0.5);
}

TEST(HistoryStatistics, NoDataGivesEmptyCellsAndEmptyCellsAreSkipped) {
    const Result<HistoryStatistics> none = computeHistoryStatistics(tableOf({}), point);
    ASSERT_TRUE(none.ok()) << none.error();
    // With no data rows every formatted cell is empty, not zero.
    for (const auto& row : statisticsCells(*none, point))
        for (const auto& cell : row) EXPECT_EQ(cell, "");

    // Z left empty in one row: Z counts one value, R two.
    const Result<HistoryStatistics> s = computeHistoryStatistics(tableOf({{"1,0", "", "5"}, {"1,2", "0,8", "5"}}), comma);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->of(StatQuantity::R).count, 2);
    EXPECT_EQ(s->of(StatQuantity::Z).count, 1);
    EXPECT_EQ(statisticsCells(*s, comma)[1][0], "0,80");
}

TEST(HistoryStatistics, AResistanceOnlyRowCountsAsZeroZAndTconst) {
    // A Z or Tconst of "0.00" is a value, not a gap: Z counts both rows and averages (0 + 1)/2 =
    // 0.5.
    const Result<HistoryStatistics> s = computeHistoryStatistics(tableOf({{"1.0", "0.00", "0.00"}, {"1.0", "1.0", "6"}}), point);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->of(StatQuantity::Z).count, 2);
    EXPECT_NEAR(s->of(StatQuantity::Z).mean, 0.5, 1e-12);
    EXPECT_EQ(s->of(StatQuantity::Z).minimum, 0.0);
}

TEST(HistoryStatistics, AnUnreadableCellStopsWithAnError) {
    const Result<HistoryStatistics> s = computeHistoryStatistics(tableOf({{"1.0", "x1", "5"}}), point);
    EXPECT_FALSE(s.ok());
    // The error message quotes the unreadable text in single quotes.
    EXPECT_NE(s.error().find("'x1'"), std::string::npos);
}

TEST(HistoryStatistics, TheGridHoldsTheFormattedCellsOrTheErrorOfTheUnreadableCell) {
    const auto grid = historyStatisticsGrid(tableOf({{"1,0", "0,5", "5"}, {"1,2", "0,5", "5"}}), comma);
    ASSERT_TRUE(grid.ok());
    EXPECT_TRUE(grid.error().empty());
    // The grid's first row is R, laid out as in statisticsCells, with mean 1,100 and S 0,141.
    EXPECT_EQ(grid.value()[0][0], "1,100");
    EXPECT_EQ(grid.value()[0][1], "0,141");
    // Row 2 is Tconst; both values are 5, so S is 0 and Cp shows the cap with two decimals.
    EXPECT_EQ(grid.value()[2][6], "10,00");

    // One bad Z cell in the second row makes the whole grid an error.
    const auto bad = historyStatisticsGrid(tableOf({{"1.0", "0.5", "5"}, {"1.0", "x1", "5"}}), point);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("'x1'"), std::string::npos);
}

}  // namespace
}  // namespace zm
