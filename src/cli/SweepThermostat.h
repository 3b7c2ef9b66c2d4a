#pragma once
// The sweep's thermostat for its set-point run: the thermostat controller.
// A set point goes to the controller, which sends it, waits for the
// thermostat to show it and starts the regulation on its own thread; the
// run reads what the link decoded last. Nothing here waits on the device,
// so the sweep's loop notices a signal while a set point is on its way.
#include "setpoint/RunInterfaces.h"

namespace zm::setpoint {
class ThermostatController;
}

namespace zm::cli {

class SweepThermostat final : public setpoint::RunThermostat {
public:
    explicit SweepThermostat(setpoint::ThermostatController& controller) : controller_(controller) {}

    // Queues the status poll; the sweep polls once a second of its clock.
    void pollStatus();

    bool localMode() const override;
    // Handed to the controller: true at once.
    bool sendSetPoint(double celsius) override;
    bool hasSetPoint(double celsius) const override;
    // The controller starts the regulation once the thermostat shows the
    // set point.
    void startRegulation() override {}
    void stopRegulation() override;
    bool setPointReached() const override;
    double temperature() const override;
    bool running() const override;
    bool stale() const override;
    std::uint16_t faultBits() const override;

private:
    setpoint::ThermostatController& controller_;
};

}  // namespace zm::cli
