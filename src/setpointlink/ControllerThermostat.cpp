/*
 * Adapts the thermostat controller to the run's thermostat interface: exchanges go to the
 * controller's queue, and reads go to a link wrapper over the controller's own link.
 */
#include "setpointlink/ControllerThermostat.h"

#include "setpointlink/ThermostatController.h"

namespace zm::setpoint {

ControllerThermostat::ControllerThermostat(ThermostatController& controller)
    : controller_(controller), link_(controller.link()) {}

void ControllerThermostat::pollStatus() { controller_.pollStatus(); }

bool ControllerThermostat::sendSetPoint(double celsius) {
    controller_.sendSetPoint(celsius);
    return true;
}

void ControllerThermostat::stopRegulation() { controller_.stopRegulation(); }

}  // namespace zm::setpoint
