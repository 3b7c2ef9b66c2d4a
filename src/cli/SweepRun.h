#pragma once
// One set-point run without a window: the thermostat link and the
// measurement worker on their own threads, the run presenter and the
// set-point run on a stand-in user-interface thread, and the main thread
// ticking the run, printing progress once a second and watching for
// SIGINT and SIGTERM.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/MeasureOptions.h"
#include "cli/SweepOptions.h"
#include "setpoint/RunResults.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/RunCommand.h"

namespace zm {
class Clock;
namespace device {
class Backend;
}
}  // namespace zm

namespace zm::cli {

// How long the shut-down gives the stop of the regulation to go out, and
// then the thermostat to confirm it, in real time.
inline constexpr std::chrono::milliseconds kThermostatStopWait{2000};

// What one set point gave.
struct SetPointRecord {
    double setPoint = 0.0;
    bool measured = false;        // its measurement ended
    RunCommand state = RunCommand::Idle;  // the measurement's final state
    std::string status;           // the status text of that state
    std::optional<double> ambient;  // the Z-meter's ambient temperature, °C
    std::vector<setpoint::ChannelFigures> figures;  // channels measured validly
    // Its rows of the results table.
    std::size_t firstResult = 0, resultCount = 0;
};

struct SweepOutcome {
    SweepExit exit = kSweepDone;
    std::string problem;  // for the operator, when exit is not kSweepDone
    int interruptSignal = 0;
    std::vector<SetPointRecord> setPoints;  // in run order, as far as the run came
    setpoint::RunResults results;
    std::string thermostatIdentification;
    bool historyFailed = false;
    bool simulateLogFailed = false;  // --simulate-log could not be written
    bool setPointSent = false;  // the run began: the thermostat was sent a set point
    // The stop of the regulation did not go out before the link closed: the
    // thermostat may still regulate.
    bool stopNotSent = false;
};

// Told on the main thread as the sweep goes, to put out what is complete.
class SweepListener {
public:
    virtual ~SweepListener() = default;
    virtual void started(const std::string& thermostatIdentification) = 0;
    // The set point `row` has its measurement's end and its rows; `soFar`
    // holds everything collected until now.
    virtual void setPointComplete(const SweepOutcome& soFar, std::size_t row) = 0;
    // The run is over and the thermostat is being stopped: the shut-down
    // gives the stop its time (kThermostatStopWait) to go out.
    virtual void stopping() {}
};

// What the add step knows of a set point's measurement besides its results.
struct MeasuredStep {
    double ambient = 0.0;  // the Z-meter's, °C
    std::string ambientCaption;
    double setPoint = 0.0;
    std::string instrument;  // the Z-meter's identity
    std::string startedUtc;  // when the measurement was started
    // The run was still active when the results came: false for the last
    // set point, whose results the run awaits after it has ended.
    bool runActive = true;
};

struct SweepSettings {
    std::vector<double> setPoints;  // in run order, as given
    int stabilizationS = 30;
    int fanStabilizationS = 8;
    RunParameters parameters;
    // Turns a measurement's results into the corrected figures the history
    // and the results take (Z and dTmax per polarity), and appends the
    // block to the history file when one is given; called on the
    // user-interface thread with the Z-meter's ambient. False when the
    // history could not be written.
    std::function<bool(ChannelResults& results, const MeasuredStep& step)> addStep;
    SweepListener* listener = nullptr;
};

// "interrupted by signal 2, the thermostat was stopped", and what became of
// the thermostat when it was not.
std::string interruptionText(const SweepOutcome& outcome);

// The devices and the clocks a sweep runs on.
struct SweepBench {
    device::Backend* backend = nullptr;
    Clock* clock = nullptr;        // the run's, the thermostat's and the sweep's waits'
    Clock* zmeterClock = nullptr;  // the measurement worker's
    double timeScale = 1.0;        // how much faster than real time `clock` runs
    // The signal noted since the sweep began, or 0; a signal ends the
    // sweep's waits at once and cancels the run.
    std::function<int()> interruptSignal;
};

// On the simulated bench (--simulate) or the ports, one clock for all, the
// signals noted by the handlers of Interrupts.h.
SweepOutcome performSweep(const SweepOptions& options, const SweepSettings& settings);
SweepOutcome performSweep(const SweepOptions& options, const SweepSettings& settings, const SweepBench& bench);

}  // namespace zm::cli
