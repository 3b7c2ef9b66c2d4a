#include "setpoint/ReferenceFollowing.h"

namespace zm::setpoint {

// A run that has ended hands over its last results before the operator's
// value returns; without the thermostat in use no run holds the fixture.
bool referenceFollowsAmbient(const ThermostatHold& hold) {
    return hold.thermostatInUse && (hold.setPointRunActive || hold.lastHistoryStepAwaited);
}

}  // namespace zm::setpoint
