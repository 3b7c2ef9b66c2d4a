// A measurement's channel results as rows of the set-point run's results.
#include <gtest/gtest.h>

#include "setpointlink/ResultFigures.h"

namespace zm::setpoint {
namespace {

// Builds a channel that is present and valid in both polarities, with one resistance and a pair,
// one per polarity, for each of the other figures.
ChannelResult measured(double r, std::array<double, 2> dt, std::array<double, 2> z, std::array<double, 2> tau) {
    ChannelResult c;
    c.present = true;
    c.valid = {true, true};
    c.resistance = r;
    c.dTmax = dt;
    c.z = z;
    c.timeConstant = tau;
    return c;
}

TEST(ResultFigures, MeansOfBothPolaritiesForChannelsMeasuredInBoth) {
    ChannelResults results{};
    // Index 4's figures become means: (60+62)/2 = 61, (2.4+2.6)/2 = 2.5 and (3+5)/2 = 4.
    results[4] = measured(2.5, {60, 62}, {2.4, 2.6}, {3, 5});
    results[6] = measured(1.0, {1, 1}, {1, 1}, {1, 1});
    results[6].valid[1] = false;  // the second polarity failed
    results[9] = measured(1.0, {1, 1}, {1, 1}, {1, 1});
    results[9].present = false;

    // Index 6, with a failed polarity, and index 9, which is absent, are dropped.
    const std::vector<ChannelFigures> figures = completeChannelFigures(results);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].channel, 5);  // channels count from 1 here
    EXPECT_DOUBLE_EQ(figures[0].R, 2.5);
    EXPECT_DOUBLE_EQ(figures[0].DeltaT, 61);
    EXPECT_DOUBLE_EQ(figures[0].Z, 2.5);
    EXPECT_DOUBLE_EQ(figures[0].Tau, 4);
    // Given channel 10, even a complete result yields no figures.
    EXPECT_FALSE(channelFigures(10, results[4]));
}

}  // namespace
}  // namespace zm::setpoint
