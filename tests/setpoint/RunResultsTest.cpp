/*
 * Tests RunResults, which keeps a run's per-channel figures as numbered rows, and reportData,
 * which turns those rows into chart series and axis ranges. Adding a batch rounds each figure to
 * two decimals, skips channel numbers out of range, numbers rows from 1 and marks each accepted
 * channel enabled. Clearing drops the rows and the numbering but keeps the marks. Whether a report
 * is available depends on the channel added last. Axes get a margin of 1.05 times the spread,
 * floored at zero for quantities with no negative figure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "setpoint/RunResults.h"

namespace zm::setpoint {
namespace {

// Each figure is derived from the base and the channel number, so channels differ: base 100 with
// channel 5 gives R 105, DeltaT 15, Z 6 and Tau 5.1.
std::vector<ChannelFigures> channels(std::initializer_list<int> numbers, double base) {
    std::vector<ChannelFigures> out;
    for (int ch : numbers) out.push_back({ch, base + ch, base / 10 + ch, base / 100 + ch, base / 1000 + ch});
    return out;
}

TEST(RunResults, RowsAtTwoDecimalsNumberedAndChannelsMarked) {
    RunResults r;
    const ChannelFigures figures[] = {{5, 1.23456, 60.125, 0.7349, 12.999}, {11, 1, 1, 1, 1}, {0, 1, 1, 1, 1}};
    // add returns how many rows it kept, here only channel 5's.
    EXPECT_EQ(r.add(24.987, figures), 1u);  // channels 11 and 0 do not exist
    ASSERT_EQ(r.rows().size(), 1u);
    const ResultRow& row = r.rows()[0];
    EXPECT_EQ(row.ID, 1);
    EXPECT_EQ(row.Channel, 5);
    // Rounding to two decimals: 24.987 becomes 24.99, 1.23456 becomes 1.23 and 12.999 becomes
    // 13.0.
    EXPECT_DOUBLE_EQ(row.TSet, 24.99);
    EXPECT_DOUBLE_EQ(row.R, 1.23);
    EXPECT_DOUBLE_EQ(row.DeltaT, 60.13);  // 60.125 is exact in binary: half away from zero
    EXPECT_DOUBLE_EQ(row.Z, 0.73);
    EXPECT_DOUBLE_EQ(row.Tau, 13.0);
    EXPECT_EQ(r.enabledChannels(), std::vector<int>{5});
    EXPECT_FALSE(r.channelEnabled(11));

    r.add(30, channels({5, 6}, 100));
    // IDs run on across adds: one row before plus two now ends at 3.
    EXPECT_EQ(r.rows().back().ID, 3);
    EXPECT_EQ(r.rowsOf(5).size(), 2u);
    EXPECT_EQ(r.rowsOf(6).size(), 1u);
}

TEST(RunResults, ClearingKeepsTheEnabledMarksAndNumbersAgain) {
    RunResults r;
    r.add(25, channels({2, 9}, 1));
    r.clear();
    EXPECT_TRUE(r.rows().empty());
    EXPECT_EQ(r.enabledChannels(), (std::vector<int>{2, 9}));
    r.add(25, channels({3}, 1));
    // Numbering restarts at 1 after clear, while channels 2 and 9 stay marked.
    EXPECT_EQ(r.rows()[0].ID, 1);
}

TEST(RunResults, ReportOnceTheChannelAddedLastHasMoreThanTwoRows) {
    RunResults r;
    EXPECT_FALSE(r.reportAvailable());
    r.add(20, channels({1, 2}, 1));
    r.add(30, channels({1, 2}, 1));
    EXPECT_FALSE(r.reportAvailable());
    r.add(40, channels({1}, 1));  // channel 1: three rows, added last
    EXPECT_TRUE(r.reportAvailable());
    r.add(40, channels({2}, 1));  // channel 2 (added last) has three too
    EXPECT_TRUE(r.reportAvailable());
    r.add(40, channels({3}, 1));  // channel 3 has one
    // Only the channel added last counts: channel 3 has one row, so this is false although
    // channels 1 and 2 have three.
    EXPECT_FALSE(r.reportAvailable());
    r.clear();
    EXPECT_FALSE(r.reportAvailable());
}

TEST(RunResults, ReportSeriesPerEnabledChannelAndAxesOverAllChannels) {
    RunResults r;
    // Channel 7 was enabled by an earlier run and has no rows in this one.
    r.add(0, channels({7}, 0));
    // clear keeps channel 7 enabled, so it gets a series without rows.
    r.clear();
    const ChannelFigures at20[] = {{5, 2.0, 60.0, -0.5, 10.0}, {9, 3.0, 70.0, 0.5, 12.0}};
    const ChannelFigures at40[] = {{5, 2.5, 65.0, -0.25, 11.0}, {9, 3.5, 75.0, 0.75, 13.0}};
    r.add(20, at20);
    r.add(40, at40);

    const ReportData data = reportData(r);
    // Series come in channel order, one per enabled channel, the empty one included.
    ASSERT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.series[0].channel, 5);
    EXPECT_EQ(data.series[1].channel, 7);
    EXPECT_TRUE(data.series[1].TSet.empty());
    EXPECT_EQ(data.series[2].channel, 9);
    EXPECT_EQ(data.series[0].TSet, (std::vector<double>{20, 40}));
    EXPECT_EQ(data.series[2].R, (std::vector<double>{3.0, 3.5}));

    // R: 2 .. 3.5, span 1.5.
    EXPECT_DOUBLE_EQ(data.R.smallest, 2.0);
    EXPECT_DOUBLE_EQ(data.R.largest, 3.5);
    // The margin is 1.05 times the span of 1.5, which is 1.575, giving a maximum of 5.075 and a
    // minimum of 0.425.
    EXPECT_DOUBLE_EQ(data.R.maximum, 3.5 + 1.05 * 1.5);
    EXPECT_DOUBLE_EQ(data.R.minimum, 2.0 - 1.05 * 1.5);
    // Z: -0.5 .. 0.75.
    EXPECT_DOUBLE_EQ(data.Z.smallest, -0.5);
    EXPECT_DOUBLE_EQ(data.Z.largest, 0.75);
    EXPECT_DOUBLE_EQ(data.Tau.largest, 13.0);
    EXPECT_DOUBLE_EQ(data.DeltaT.smallest, 60.0);
}

TEST(RunResults, ReportRangesStartAtZeroAndAThousand) {
    RunResults r;
    const ChannelFigures negative[] = {{1, 2000.0, -5.0, -1.0, -2.0}};
    r.add(20, negative);
    const ReportData data = reportData(r);
    // The largest starts at 0 and the smallest at 1000.
    EXPECT_DOUBLE_EQ(data.Z.largest, 0.0);
    EXPECT_DOUBLE_EQ(data.Z.smallest, -1.0);
    // R's only figure, 2000, raises the largest but is above the starting smallest, which stays
    // 1000.
    EXPECT_DOUBLE_EQ(data.R.largest, 2000.0);
    EXPECT_DOUBLE_EQ(data.R.smallest, 1000.0);
}

TEST(RunResults, AxesOfFiguresThatAreNotNegativeStopAtZero) {
    RunResults r;
    // Spread wide against their size: 1.05 times the spread below the
    // smallest would be negative for every quantity but Z.
    r.add(20, std::vector<ChannelFigures>{{1, 0.5, 10.0, -0.5, 0.1}});
    r.add(30, std::vector<ChannelFigures>{{1, 2.0, 60.0, 0.75, 2.0}});
    const ReportData data = reportData(r);
    // Without the floor R would reach 0.5 - 1.575, DeltaT 10 - 1.05 * 50 and Tau 0.1 - 1.05 * 1.9,
    // all below zero.
    EXPECT_DOUBLE_EQ(data.R.minimum, 0.0);
    EXPECT_DOUBLE_EQ(data.DeltaT.minimum, 0.0);
    EXPECT_DOUBLE_EQ(data.Tau.minimum, 0.0);
    EXPECT_DOUBLE_EQ(data.R.maximum, 2.0 + 1.05 * 1.5);
    // A negative figure stays in view with the whole margin.
    EXPECT_DOUBLE_EQ(data.Z.minimum, -0.5 - 1.05 * 1.25);
}

TEST(RunResults, NoRowsNoReportAndNoFigureLeavesTheRangesAlone) {
    RunResults r;
    EXPECT_TRUE(reportData(r).series.empty());
    // Channel 1's NaN R is stored as given but left out of the ranges, which come from channel 2's
    // 2.0 alone.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ChannelFigures figures[] = {{1, nan, 50.0, 0.6, 9.0}, {2, 2.0, 55.0, 0.7, 9.5}};
    r.add(25, figures);
    EXPECT_TRUE(std::isnan(r.rows()[0].R));
    const ReportData data = reportData(r);
    EXPECT_DOUBLE_EQ(data.R.largest, 2.0);
    EXPECT_DOUBLE_EQ(data.R.smallest, 2.0);
    EXPECT_TRUE(std::isfinite(data.R.maximum));
}

}  // namespace
}  // namespace zm::setpoint
