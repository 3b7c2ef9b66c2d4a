#pragma once
// The thermostat controller as the set-point run's thermostat, for the
// desktop's run and the command-line sweep alike. A set point is handed to
// the controller, which sends it, waits for the thermostat to show it and
// starts the regulation on its own thread: nothing here waits on the
// device, so the thread that drives the run keeps answering. The rest
// reads what the link decoded last.
#include "setpoint/RunInterfaces.h"
#include "setpointlink/LinkThermostat.h"

namespace zm::setpoint {

class ThermostatController;

class ControllerThermostat final : public RunThermostat {
public:
    explicit ControllerThermostat(ThermostatController& controller);

    // Queues the status poll; whoever drives the run polls once a second
    // of its clock.
    void pollStatus();

    bool localMode() const override { return link_.localMode(); }
    // Handed to the controller: true at once.
    bool sendSetPoint(double celsius) override;
    bool hasSetPoint(double celsius) const override { return link_.hasSetPoint(celsius); }
    // Started by the controller once the thermostat shows the set point.
    void startRegulation() override {}
    void stopRegulation() override;
    bool setPointReached() const override { return link_.setPointReached(); }
    double temperature() const override { return link_.temperature(); }
    bool running() const override { return link_.running(); }
    bool stale() const override { return link_.stale(); }
    std::uint16_t faultBits() const override { return link_.faultBits(); }

private:
    ThermostatController& controller_;
    LinkThermostat link_;  // the reads only; exchanges go through the controller
};

}  // namespace zm::setpoint
