#pragma once
// One set-point run without a window: the thermostat link and the
// measurement worker on their own threads, the run presenter and the
// set-point run on a stand-in user-interface thread, and the main thread
// ticking the run, printing progress once a second and watching for
// SIGINT and SIGTERM.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/MeasureOptions.h"
#include "cli/SweepOptions.h"
#include "setpoint/RunResults.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/RunCommand.h"

namespace zm::cli {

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
};

// Told on the main thread as the sweep goes, to put out what is complete.
class SweepListener {
public:
    virtual ~SweepListener() = default;
    virtual void started(const std::string& thermostatIdentification) = 0;
    // The set point `row` has its measurement's end and its rows; `soFar`
    // holds everything collected until now.
    virtual void setPointComplete(const SweepOutcome& soFar, std::size_t row) = 0;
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

SweepOutcome performSweep(const SweepOptions& options, const SweepSettings& settings);

}  // namespace zm::cli
