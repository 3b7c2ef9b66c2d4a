/*
 * Checks a series that reports its count and mean. Without a limit every added value is kept; with
 * a limit only the latest values are kept, and the oldest drop out first. Clearing empties either
 * kind, and an empty series has a NaN mean.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/StaticValue.h"

namespace zm {
namespace {

TEST(StaticValue, UnlimitedSeriesKeepsEveryValue) {
    StaticValue series;
    EXPECT_EQ(series.add(1.0), 1u);
    EXPECT_EQ(series.add(2.0), 2u);
    EXPECT_EQ(series.add(6.0), 3u);
    EXPECT_EQ(series.count(), 3u);
    EXPECT_DOUBLE_EQ(series.mean(), 3.0);
}

TEST(StaticValue, LimitedSeriesDropsTheOldestValues) {
    StaticValue series(3);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) series.add(v);
    EXPECT_EQ(series.count(), 3u);
    EXPECT_DOUBLE_EQ(series.mean(), 4.0);  // 3, 4, 5 remain
    // add returns the count after adding. At the limit it stays at 3, because 3 leaves as 30
    // enters: (4 + 5 + 30) / 3 = 13.
    EXPECT_EQ(series.add(30.0), 3u);
    EXPECT_DOUBLE_EQ(series.mean(), 13.0);  // 4, 5, 30
}

TEST(StaticValue, ClearEmptiesAndAnEmptySeriesHasNoMean) {
    StaticValue limited(10), unlimited;
    limited.add(5.0);
    unlimited.add(5.0);
    limited.clear();
    unlimited.clear();
    for (const auto* s : {&limited, &unlimited}) {
        EXPECT_EQ(s->count(), 0u);
        EXPECT_TRUE(std::isnan(s->mean()));
    }
    // A cleared series starts over.
    limited.add(2.0);
    unlimited.add(2.0);
    EXPECT_DOUBLE_EQ(limited.mean(), 2.0);
    EXPECT_DOUBLE_EQ(unlimited.mean(), 2.0);
}

}  // namespace
}  // namespace zm
