/*
 * Builds the simulated bench: a thermostat with fixed physics, started at their ambient, and a
 * Z-meter (the caller's or a new one). Both get the same model time scale, the Z-meter reads its
 * ambient from the thermostat through a callback, and both are attached to one new backend on the
 * given clock.
 */
#include "device/sim/SimulatedBench.h"

#include <atomic>

namespace zm::device {

ThermostatSimulator::Physics benchThermostatPhysics() {
    ThermostatSimulator::Physics p;
    p.ambient = 23.0;
    p.timeConstantS = 15.0;
    p.maxRatePerS = 0.5;
    p.overshoot = 0.03;
    return p;
}

void coupleAmbient(ZMeterSimulator& zmeter, const std::shared_ptr<ThermostatSimulator>& thermostat) {
    std::weak_ptr<ThermostatSimulator> weak = thermostat;
    // The callback owns this shared atomic, so it can still answer after the thermostat is
    // destroyed. If the thermostat is gone before the first call, it answers with the temperature
    // at coupling time.
    auto last = std::make_shared<std::atomic<double>>(thermostat->temperature());
    zmeter.setAmbientSource([weak, last] {
        if (const auto t = weak.lock()) last->store(t->temperature());
        return last->load();
    });
}

SimulatedBench makeSimulatedBench(Clock& clock, double modelTimeScale, std::shared_ptr<ZMeterSimulator> zmeter) {
    SimulatedBench bench;
    bench.zmeter = zmeter ? std::move(zmeter) : std::make_shared<ZMeterSimulator>();
    bench.thermostat = std::make_shared<ThermostatSimulator>();
    bench.thermostat->setPhysics(benchThermostatPhysics());
    bench.thermostat->setTemperature(benchThermostatPhysics().ambient);
    bench.thermostat->setTimeScale(modelTimeScale);
    bench.zmeter->setTimeScale(modelTimeScale);
    coupleAmbient(*bench.zmeter, bench.thermostat);
    bench.backend = std::make_shared<SimulatedBackend>(clock);
    bench.backend->attach(bench.zmeter);
    bench.backend->attach(bench.thermostat);
    return bench;
}

}  // namespace zm::device
