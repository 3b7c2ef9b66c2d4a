#pragma once
// The thermostat link as the set-point run's thermostat. Calls come from the
// thread that drives the run (the user-interface thread); sendSetPoint
// blocks until the link confirms the set point or its set-point wait ends.
#include <chrono>

#include "setpoint/RunInterfaces.h"
#include "thermostat/CommandQueue.h"

namespace zm {

class ThermostatLink;

namespace setpoint {

class LinkThermostat final : public RunThermostat {
public:
    explicit LinkThermostat(ThermostatLink& link) : link_(link) {}

    // Queues the status poll. The run reads what the link decoded
    // last, so whoever drives the run polls once a second, as the
    // properties window does while the run window is visible.
    void pollStatus();

    bool localMode() const override;
    bool sendSetPoint(double celsius) override;
    bool hasSetPoint(double celsius) const override;
    void startRegulation() override;
    void stopRegulation() override;
    bool setPointReached() const override;
    double temperature() const override;
    bool running() const override;
    bool stale() const override;
    // The bits of kRunFaultBits in a readable, fresh status word.
    std::uint16_t faultBits() const override;

    // True once the last stop of the regulation is on the wire (or none was queued); a
    // program that closes the link after a run waits for it first, since
    // closing drops the commands still waiting.
    bool waitStopWritten(std::chrono::milliseconds timeout) const;

    ThermostatLink& link() { return link_; }

private:
    ThermostatLink& link_;
    CommandTicket lastStop_;
};

}  // namespace setpoint
}  // namespace zm
