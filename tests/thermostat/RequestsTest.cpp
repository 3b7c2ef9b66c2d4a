// The requests by name, and the link's waits on a time-scaled clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "thermostat/Requests.h"
#include "thermostat/ThermostatLink.h"

namespace zm {
namespace {

using namespace std::chrono_literals;

// Each case pairs a temperature with the request text and the value that text carries: 30.006 is
// rounded to two decimals, so 30.01 goes on the wire rather than the input, and -12.25 keeps its
// sign.
TEST(Requests, SetPointGoesOutWithTwoDecimalsAndAPoint) {
    const struct {
        double celsius;
        std::string request;
        double onTheWire;
    } cases[] = {
        {25.0, "08 25.00", 25.0},
        {-12.25, "08 -12.25", -12.25},
        {30.006, "08 30.01", 30.01},
        {0.0, "08 0.00", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setSetPointRequest(c.celsius), c.request) << c.celsius;
        EXPECT_DOUBLE_EQ(setPointOnTheWire(c.celsius), c.onTheWire) << c.celsius;
    }
}

TEST(ThermostatTimeouts, RoundTripsKeepTheirRealTimeOnAScaledClock) {
    const ThermostatTimeouts plain;
    const struct {
        double scale;
        double factor;
    } cases[] = {{1.0, 1.0}, {20.0, 20.0}, {0.5, 0.5}, {0.0, 1.0}, {-3.0, 1.0}};
    for (const auto& c : cases) {
        const ThermostatTimeouts t = ThermostatTimeouts::forTimeScale(c.scale);
        const auto times = [&](std::chrono::milliseconds d) {
            // The expected value truncates toward zero, so a factor of 0.5 applied to an odd count
            // of milliseconds drops the half.
            return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(d.count()) * c.factor));
        };
        EXPECT_EQ(t.setPoint, times(plain.setPoint)) << c.scale;
        EXPECT_EQ(t.staleAfter, times(plain.staleAfter)) << c.scale;
        // The identification and close-command waits are never scaled, whatever the scale.
        EXPECT_EQ(t.identification, plain.identification) << c.scale;
        EXPECT_EQ(t.closeCommand, plain.closeCommand) << c.scale;
    }
}

}  // namespace
}  // namespace zm
