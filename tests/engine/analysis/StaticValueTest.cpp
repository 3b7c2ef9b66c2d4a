#include <gtest/gtest.h>

#include <cmath>

#include "engine/StaticValue.h"

namespace zm {
namespace {

TEST(StaticValue, UnlimitedSeriesKeepsEveryValue) {
    StaticValue series;
    EXPECT_EQ(series.Add(1.0), 1u);
    EXPECT_EQ(series.Add(2.0), 2u);
    EXPECT_EQ(series.Add(6.0), 3u);
    EXPECT_EQ(series.Count(), 3u);
    EXPECT_DOUBLE_EQ(series.Mean(), 3.0);
}

TEST(StaticValue, LimitedSeriesDropsTheOldestValues) {
    StaticValue series(3);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) series.Add(v);
    EXPECT_EQ(series.Count(), 3u);
    EXPECT_DOUBLE_EQ(series.Mean(), 4.0);  // 3, 4, 5 remain
    EXPECT_EQ(series.Add(30.0), 3u);
    EXPECT_DOUBLE_EQ(series.Mean(), 13.0);  // 4, 5, 30
}

TEST(StaticValue, ClearEmptiesAndAnEmptySeriesHasNoMean) {
    StaticValue limited(10), unlimited;
    limited.Add(5.0);
    unlimited.Add(5.0);
    limited.Clear();
    unlimited.Clear();
    for (const auto* s : {&limited, &unlimited}) {
        EXPECT_EQ(s->Count(), 0u);
        EXPECT_TRUE(std::isnan(s->Mean()));
    }
    // A cleared series starts over.
    limited.Add(2.0);
    unlimited.Add(2.0);
    EXPECT_DOUBLE_EQ(limited.Mean(), 2.0);
    EXPECT_DOUBLE_EQ(unlimited.Mean(), 2.0);
}

}  // namespace
}  // namespace zm
