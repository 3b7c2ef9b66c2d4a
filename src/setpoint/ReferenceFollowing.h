#pragma once
// When the figures are referred to the ambient temperature instead of the
// operator's reference temperature. While the thermostat holds the fixture
// through a set-point run, the module's temperature is the ambient one the
// Z-meter measures beside it; the window's reference edit and the
// command-line sweep's corrections both ask this one rule.
namespace zm::setpoint {

struct ThermostatHold {
    bool thermostatInUse = false;
    bool setPointRunActive = false;
    // The run's last measurement has ended and the history has not yet
    // taken its results: they belong to the set point they were measured at.
    bool lastHistoryStepAwaited = false;
};

bool referenceFollowsAmbient(const ThermostatHold& hold);

}  // namespace zm::setpoint
