#pragma once
// The simulated bench for "--simulate": a simulated Z-meter whose fixture
// sits on a simulated KT8800 thermostat. No Qt here: the simulators' headers
// use words Qt defines away.
#include <memory>

#include "common/Clock.h"

namespace zm::device {
class SimulatedBackend;
}

namespace zm::app {

// Both instruments on one backend running on `clock` (scaled already for
// "--time-scale").
std::shared_ptr<device::SimulatedBackend> simulatedBenchBackend(Clock& clock);

}  // namespace zm::app
