// When the reference temperature follows the ambient: only with the
// thermostat in use, while its run holds the fixture or its last results
// are still on their way to the history.
#include <gtest/gtest.h>

#include "setpoint/ReferenceFollowing.h"

namespace zm::setpoint {
namespace {

TEST(ReferenceFollowing, OnlyTheThermostatInUseThroughARunOrItsLastHistoryStep) {
    struct Case {
        ThermostatHold hold;
        bool follows;
    };
    const Case cases[] = {
        {{.thermostatInUse = true, .setPointRunActive = true, .lastHistoryStepAwaited = false}, true},
        {{.thermostatInUse = true, .setPointRunActive = false, .lastHistoryStepAwaited = true}, true},
        {{.thermostatInUse = true, .setPointRunActive = false, .lastHistoryStepAwaited = false}, false},
        {{.thermostatInUse = false, .setPointRunActive = true, .lastHistoryStepAwaited = false}, false},
        {{.thermostatInUse = false, .setPointRunActive = false, .lastHistoryStepAwaited = true}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hold.thermostatInUse << c.hold.setPointRunActive
                                          << c.hold.lastHistoryStepAwaited);
        EXPECT_EQ(referenceFollowsAmbient(c.hold), c.follows);
    }
}

}  // namespace
}  // namespace zm::setpoint
