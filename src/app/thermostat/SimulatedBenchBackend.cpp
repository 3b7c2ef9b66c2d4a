#include "app/thermostat/SimulatedBenchBackend.h"

#include "device/sim/SimulatedBench.h"

namespace zm::app {

std::shared_ptr<device::SimulatedBackend> simulatedBenchBackend(Clock& clock) {
    // The clock carries the time scale: the models run at its pace.
    return device::makeSimulatedBench(clock).backend;
}

}  // namespace zm::app
