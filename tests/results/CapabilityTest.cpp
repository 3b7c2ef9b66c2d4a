#include <gtest/gtest.h>

#include "results/Capability.h"

namespace zm {
namespace {

// Figures worked out by hand: values 1.8, 1.7, 1.9, 1.8 have mean 1.8 and
// sample standard deviation sqrt(0.02 / 3) = 0.0816497.
TEST(Capability, MatchesTheFiguresWorkedOutByHand) {
    struct Case {
        const char* name;
        std::optional<double> lower, upper;
        std::optional<double> cp, cpk;
    };
    const double s = 0.0816496580927726;
    const Case cases[] = {
        {"centred limits", 1.5, 2.1, 0.6 / (6 * s), 0.3 / (3 * s)},
        {"off-centre limits", 1.6, 2.2, 0.6 / (6 * s), 0.2 / (3 * s)},
        {"only a lower limit", 1.5, std::nullopt, std::nullopt, std::nullopt},
        {"no limits", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto stats = figureStatistics({1.8, 1.7, 1.9, 1.8}, c.lower, c.upper);
        ASSERT_TRUE(stats) << c.name;
        EXPECT_EQ(stats->count, 4u);
        EXPECT_NEAR(stats->mean, 1.8, 1e-12);
        EXPECT_DOUBLE_EQ(stats->minimum, 1.7);
        EXPECT_DOUBLE_EQ(stats->maximum, 1.9);
        EXPECT_NEAR(*stats->standardDeviation, s, 1e-12);
        ASSERT_EQ(stats->cp.has_value(), c.cp.has_value()) << c.name;
        if (c.cp) {
            EXPECT_NEAR(*stats->cp, *c.cp, 1e-9) << c.name;
            EXPECT_NEAR(*stats->cpk, *c.cpk, 1e-9) << c.name;
        }
    }
}

TEST(Capability, FewOrEqualValuesGiveNoSpreadAndNoCapability) {
    EXPECT_FALSE(figureStatistics({}, 1.0, 2.0));
    const auto one = figureStatistics({1.5}, 1.0, 2.0);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->standardDeviation);
    EXPECT_FALSE(one->cpk);
    const auto same = figureStatistics({1.5, 1.5, 1.5}, 1.0, 2.0);
    EXPECT_EQ(same->standardDeviation, 0.0);
    EXPECT_FALSE(same->cpk) << "no spread: capability is not a number";
}

}  // namespace
}  // namespace zm
