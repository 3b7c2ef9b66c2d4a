// The control chart's content and layout as numbers: the limit and mean
// lines come from the data, and many values reduce to one stroke per pixel
// column.
#include <gtest/gtest.h>

#include <cmath>

#include "app/results/TrendSeries.h"

namespace zm::app {
namespace {

std::vector<TrendPoint> pointsOf(const std::vector<double>& values) {
    std::vector<TrendPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i) points.push_back({1000.0 * static_cast<double>(i), values[i]});
    return points;
}

TEST(TrendSeries, LinesComeFromTheRunsLimitsAndTheValues) {
    struct Case {
        const char* name;
        std::vector<LimitInForce> distinct;
        std::optional<double> lower, upper;
        bool differ;
    };
    const Case cases[] = {
        {"the runs agree", {{"R", 1.5, 2.5}}, 1.5, 2.5, false},
        {"one limit only", {{"R", std::nullopt, 2.5}}, std::nullopt, 2.5, false},
        {"no limits", {{"R", std::nullopt, std::nullopt}}, std::nullopt, std::nullopt, false},
        {"the runs differ", {{"R", 1.5, 2.5}, {"R", 1.6, 2.5}}, std::nullopt, std::nullopt, true},
        {"nothing selected", {}, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const TrendSeries s = makeTrendSeries("R", pointsOf({1.0, 2.0, 3.0, 6.0}), c.distinct);
        EXPECT_EQ(s.lower, c.lower) << c.name;
        EXPECT_EQ(s.upper, c.upper) << c.name;
        EXPECT_EQ(s.limitsDiffer, c.differ) << c.name;
        EXPECT_EQ(s.mean, 3.0) << c.name;
    }
    EXPECT_FALSE(makeTrendSeries("R", {}, {}).mean.has_value());
}

TEST(TrendLayout, TheLinesLieAtTheirValuesAndStayOnTheChart) {
    // The limits lie outside every value: the axis takes them in.
    const TrendSeries s = makeTrendSeries("Z", pointsOf({2.0, 2.2, 2.4}), {{"Z", 1.0, 3.0}});
    const PlotArea area{10, 20, 300, 101};
    const TrendLayout layout = layoutTrend(s, area);
    EXPECT_LT(layout.minimum, 1.0);
    EXPECT_GT(layout.maximum, 3.0);
    ASSERT_TRUE(layout.lowerY && layout.upperY && layout.meanY);
    EXPECT_DOUBLE_EQ(*layout.lowerY, layout.yOf(1.0, area));
    EXPECT_DOUBLE_EQ(*layout.upperY, layout.yOf(3.0, area));
    EXPECT_DOUBLE_EQ(*layout.meanY, layout.yOf(2.2, area));
    // Top of the area is the maximum, bottom the minimum; with a 5 % margin
    // around 1.0 .. 3.0 the axis runs from 0.9 to 3.1.
    EXPECT_DOUBLE_EQ(layout.yOf(layout.maximum, area), 20.0);
    EXPECT_DOUBLE_EQ(layout.yOf(layout.minimum, area), 120.0);
    EXPECT_DOUBLE_EQ(layout.minimum, 0.9);
    EXPECT_DOUBLE_EQ(layout.maximum, 3.1);
    EXPECT_NEAR(*layout.meanY, 20.0 + (3.1 - 2.2) / 2.2 * 100, 1e-9);
    EXPECT_GT(*layout.lowerY, *layout.upperY) << "screen y grows downwards";

    const TrendLayout none = layoutTrend(makeTrendSeries("Z", pointsOf({2.0}), {{"Z", 1.0, 1.5}, {"Z", 1.0, 1.6}}), area);
    EXPECT_FALSE(none.lowerY || none.upperY);
    EXPECT_TRUE(none.meanY);
}

TEST(TrendLayout, ManyValuesReduceToOneStrokePerPixelColumn) {
    std::vector<double> values;
    for (int i = 0; i < 100000; ++i) values.push_back(std::sin(i * 0.01) + (i % 7) * 0.1);
    const TrendSeries s = makeTrendSeries("Tau", pointsOf(values), {});
    const PlotArea area{0, 0, 200, 100};
    const TrendLayout layout = layoutTrend(s, area);
    ASSERT_EQ(layout.columns.size(), 200u);
    for (std::size_t i = 1; i < layout.columns.size(); ++i) EXPECT_LT(layout.columns[i - 1].x, layout.columns[i].x);

    // A column's stroke runs from its lowest to its highest value.
    const TrendSeries few = makeTrendSeries("Tau", {{0, 5.0}, {1, 7.0}, {2, 6.0}, {100, 1.0}, {100, 2.0}}, {});
    const PlotArea two{0, 0, 2, 50};
    const TrendLayout columns = layoutTrend(few, two);
    ASSERT_EQ(columns.columns.size(), 2u);
    EXPECT_DOUBLE_EQ(columns.columns[0].yLow, columns.yOf(5.0, two));
    EXPECT_DOUBLE_EQ(columns.columns[0].yHigh, columns.yOf(7.0, two));
    EXPECT_DOUBLE_EQ(columns.columns[1].yLow, columns.yOf(1.0, two));
    EXPECT_DOUBLE_EQ(columns.columns[1].yHigh, columns.yOf(2.0, two));
}

TEST(TrendLayout, NothingToDrawGivesNoColumns) {
    EXPECT_TRUE(layoutTrend(makeTrendSeries("R", {}, {}), {0, 0, 100, 100}).columns.empty());
    EXPECT_TRUE(layoutTrend(makeTrendSeries("R", pointsOf({1.0}), {}), {0, 0, 0, 100}).columns.empty());
    // One value, or values all equal, still draw in the middle.
    const TrendLayout one = layoutTrend(makeTrendSeries("R", pointsOf({4.0, 4.0}), {}), {0, 0, 101, 101});
    ASSERT_EQ(one.columns.size(), 2u);
    EXPECT_DOUBLE_EQ(one.columns[0].yLow, 50.0);
}

}  // namespace
}  // namespace zm::app
