/*
 * Adapts the set-point controller to the sweep's run interface. Each query reads the values the
 * controller's link decoded last, and each command goes on to the controller.
 */
#include "cli/SweepThermostat.h"

#include "setpointlink/ThermostatController.h"
#include "thermostat/StatusBits.h"
#include "thermostat/ThermostatLink.h"

namespace zm::cli {

void SweepThermostat::pollStatus() { controller_.pollStatus(); }

bool SweepThermostat::localMode() const { return controller_.link().isLocalMode(); }

bool SweepThermostat::sendSetPoint(double celsius) {
    // The controller carries out the exchange. Whether it took hold shows up later through
    // hasSetPoint and the link's values.
    controller_.sendSetPoint(celsius);
    return true;
}

bool SweepThermostat::hasSetPoint(double celsius) const {
    return controller_.link().values().setPointMatches(celsius);
}

void SweepThermostat::stopRegulation() { controller_.stopRegulation(); }

bool SweepThermostat::setPointReached() const { return controller_.link().setPointReached(); }

double SweepThermostat::temperature() const { return controller_.link().temperature(); }

bool SweepThermostat::running() const { return controller_.link().running(); }

bool SweepThermostat::stale() const { return controller_.link().stale(); }

// An unreadable status word reads 0xFFFF: no news, not a fault.
std::uint16_t SweepThermostat::faultBits() const {
    const ThermostatLink& link = controller_.link();
    // A stale link or an unreadable word yields 0, so old or missing status never passes for a
    // fault. Otherwise only the bits in kRunFaultBits count.
    if (link.stale() || !link.statusWordReadable()) return 0;
    return link.statusWord() & kRunFaultBits;
}

}  // namespace zm::cli
