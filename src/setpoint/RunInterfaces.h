#pragma once
// What a set-point run needs of the thermostat and of the Z-meter
// measurement, and what it tells the user interface. The desktop windows and
// the command-line sweep each supply their own implementations; all calls
// are made on the thread that drives the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zm::setpoint {

class RunThermostat {
public:
    virtual ~RunThermostat() = default;

    // Controlled from the device's own panel: it takes no set points.
    virtual bool localMode() const = 0;
    // Sends the set point. A thermostat that waits for it here returns true
    // once a status shows it (the link waits up to 3 s); one that sends it
    // from a thread of its own returns true once it has taken it, and
    // starts the regulation itself when the set point is shown.
    virtual bool sendSetPoint(double celsius) = 0;
    // The thermostat's set point is `celsius`, at the precision its status
    // replies carry.
    virtual bool hasSetPoint(double celsius) const = 0;
    virtual void startRegulation() = 0;
    virtual void stopRegulation() = 0;

    // The set point counts as reached: the device has reported it reached for
    // more than 30 s.
    virtual bool setPointReached() const = 0;
    virtual double temperature() const = 0;  // °C
    // The last status reports the regulation running.
    virtual bool running() const = 0;
    // Status polls go unanswered: the values above are old.
    virtual bool stale() const = 0;
    // The fault bits (0x01 to 0x20) of the last readable status; 0 when it
    // reports none, and while the values are stale.
    virtual std::uint16_t faultBits() const = 0;
};

class RunMeasurement {
public:
    virtual ~RunMeasurement() = default;

    // The ordinary Measure action: one measurement of all channels. False
    // when no measurement could start (no instrument).
    virtual bool start() = 0;
    // A measurement is in progress (the Measure button reads "Cancel Measure").
    virtual bool inProgress() const = 0;
    // The final run state of the last measurement that ended: -1 finished,
    // lower values failures.
    virtual int finalState() const = 0;
    // Cancels the measurement in progress without asking: the run has asked.
    virtual void cancel() = 0;
};

enum class RunEventKind {
    SetPointSent,            // confirmed, regulation started
    SetPointNotConfirmed,    // no confirmation (after each attempt)
    WaitingForPcMode,        // local mode: nothing sent, the run waits
    MeasurementStarted,
    MeasurementNotStarted,   // the run stops
    MeasurementEnded,        // finalState tells how
    Finished,                // after the last set point
    Cancelled,
    // The run ended early (halt); a measurement in progress still ends
    // with MeasurementEnded.
    ThermostatFault,         // the status reported a fault (statusWord)
    ApproachTimedOut,        // the set point was not measured within the approach time-out
    ThermostatLost,          // the owner lost the thermostat
    ZMeterLost,              // the owner lost the Z-meter
};

struct RunEvent {
    RunEventKind kind;
    std::size_t row = 0;     // the set-point row concerned
    double setPoint = 0.0;   // its TSet
    int finalState = 0;      // MeasurementEnded only
    std::uint16_t statusWord = 0;  // ThermostatFault only: the status word's fault bits
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The set-point rows or the current row changed: repaint the grid.
    virtual void rowsChanged() {}
    // The run became active or idle or changed its phase: Measure and
    // Cancel buttons, status texts.
    virtual void runStateChanged() {}
    // A results row was added or the results emptied: the Report button.
    virtual void resultsChanged() {}
    virtual void runEvent(const RunEvent& /*event*/) {}
    // A question for the operator, answered yes (true) or no. The run asks
    // "Are you sure?" before it cancels a measurement in progress.
    virtual bool confirm(std::string_view question) = 0;
};

}  // namespace zm::setpoint
