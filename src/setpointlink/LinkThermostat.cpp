#include "setpointlink/LinkThermostat.h"

#include "thermostat/StatusBits.h"
#include "thermostat/ThermostatLink.h"

namespace zm::setpoint {

void LinkThermostat::pollStatus() { link_.pollStatus(); }

bool LinkThermostat::localMode() const { return link_.isLocalMode(); }

bool LinkThermostat::sendSetPoint(double celsius) {
    // The link refuses nothing in local mode by itself: the run asks first,
    // and a thermostat that went local meanwhile answers with an error frame.
    return link_.setSetPoint(celsius);
}

bool LinkThermostat::hasSetPoint(double celsius) const {
    return link_.values().setPointMatches(celsius);
}

void LinkThermostat::startRegulation() { link_.startRegulation(); }

void LinkThermostat::stopRegulation() { lastStop_ = link_.stopRegulation(); }

bool LinkThermostat::waitStopWritten(std::chrono::milliseconds timeout) const {
    return !lastStop_ || link_.WaitWritten(lastStop_, timeout);
}

bool LinkThermostat::setPointReached() const { return link_.setPointReached(); }

double LinkThermostat::temperature() const { return link_.temperature(); }

bool LinkThermostat::running() const { return link_.running(); }

bool LinkThermostat::stale() const { return link_.stale(); }

}  // namespace zm::setpoint

namespace zm::setpoint {

// An unreadable status word reads 0xFFFF: no news, not a fault.
std::uint16_t LinkThermostat::faultBits() const {
    if (link_.stale() || !link_.statusWordReadable()) return 0;
    return link_.statusWord() & kRunFaultBits;
}

}  // namespace zm::setpoint
