#pragma once
// The simulated bench of a set-point run: a Z-meter whose fixture sits on
// the KT8800 thermostat, both on one simulated backend. The Z-meter's
// ambient temperature is the thermostat's temperature, so every set point
// is measured at its own temperature; the thermostat approaches a set point
// at a finite rate and holds it. Both models keep the time of the clock the
// backend is given: a ScaledClock makes the whole bench run faster (the
// models' own time scale stays 1, or they would be scaled twice).
#include <memory>

#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::device {

struct SimulatedBench {
    std::shared_ptr<ZMeterSimulator> zmeter;
    std::shared_ptr<ThermostatSimulator> thermostat;
    std::shared_ptr<SimulatedBackend> backend;
};

// The thermostat's physics on the bench: it starts at room temperature,
// moves at most 0.5 K a second and settles within a few time constants.
ThermostatSimulator::Physics benchThermostatPhysics();

// Couples `zmeter` (a Z-meter with modules on every channel when null) to a
// new thermostat and attaches both to a new simulated backend on `clock`.
// `modelTimeScale` speeds the models up on top of the clock: 1 with a
// ScaledClock, the scale itself with the system clock. The clock must
// outlive the backend.
SimulatedBench makeSimulatedBench(Clock& clock, double modelTimeScale = 1.0,
                                  std::shared_ptr<ZMeterSimulator> zmeter = {});

// Makes the Z-meter's ambient follow the thermostat's temperature. The
// Z-meter holds the thermostat only weakly: once the thermostat is gone it
// reads its last temperature.
void coupleAmbient(ZMeterSimulator& zmeter, const std::shared_ptr<ThermostatSimulator>& thermostat);

}  // namespace zm::device
