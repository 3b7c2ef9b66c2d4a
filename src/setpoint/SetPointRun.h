#pragma once
// The set-point run: steps the thermostat through the rows of the set-point
// table; at each set point it waits until the thermostat reports it reached
// and that has held for the settle time, starts one measurement of all
// channels, and moves on when the measurement has ended. One object serves
// the desktop windows and the command-line sweep alike: the thermostat, the
// measurement and the user interface are reached through the interfaces of
// RunInterfaces.h. Not thread-safe: every call comes from one thread (the
// user-interface thread in the desktop program).
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "common/Clock.h"
#include "setpoint/RunInterfaces.h"
#include "setpoint/RunResults.h"
#include "setpoint/SetPointTable.h"

namespace zm::setpoint {

inline constexpr int kDefaultSettleSeconds = 30;  // `Timer_Setpoint_Sec`
inline constexpr const char* kCancelQuestion = "Are you sure?";

enum class RunPhase {
    Idle,              // no run active
    WaitingForPcMode,  // the set point could not be sent: local mode
    Approaching,       // sent; the thermostat has not reported it reached
    Settling,          // reported reached; the settle counter counts
    Measuring,         // the measurement at this set point runs
};

class SetPointRun {
public:
    // The table, both interfaces and the clock must outlive the run. The
    // owner keeps editing the table (properties window) while no run is
    // active.
    SetPointRun(SetPointTable& table, RunThermostat& thermostat, RunMeasurement& measurement,
                Clock& clock = Clock::system());

    // Nothing observes (and every question counts as answered yes) while
    // no observer is set.
    void setObserver(RunObserver* observer) { observer_ = observer; }
    // Seconds the reached set point must hold before the measurement starts
    // (the measurement starts once the counter exceeds it). The owner of
    // the time is asked as each run starts; the run keeps that answer, so
    // an edit made during a run counts from the next one.
    void setSettleSecondsSource(std::function<int()> source);
    // A time no one else holds (a sweep's fixed setting).
    void setSettleSeconds(int seconds) {
        setSettleSecondsSource([seconds] { return seconds; });
    }
    int settleSeconds() const { return settleSeconds_; }
    // A set point whose measurement has not started this long after the
    // run sent it ends the run (ApproachTimedOut). None: the run waits as
    // long as it takes.
    void setApproachTimeout(std::optional<Clock::Duration> timeout) { approachTimeout_ = timeout; }

    // Starts a run from the first row: resets the rows and empties the
    // results, then sends the thermostat to the first set point. False (and
    // nothing done) while a run is active or the table has no rows.
    bool startRun();
    // Sends the thermostat to the current row's set point and starts its
    // regulation; in local mode nothing is sent and the run waits until the
    // thermostat takes commands again. Records the row's start distance.
    void goToSetPoint();
    // Call at least once a second (more often is fine). Runs one step for
    // every whole second of the clock since the last: the current row
    // follows the thermostat while row tracking is on, and while the run is
    // active and no measurement runs, the settle counter counts the seconds
    // with setPointReached; above the settle time the measurement starts. A
    // measurement that is no longer in progress ends its set point here.
    void onTick();
    // The measurement at the current set point has ended, whatever its final
    // state: the row is done, the run goes on to the next row or, after the
    // last, stops the regulation and becomes idle. Ignored unless
    // the run is active and measuring; onTick calls it when it sees the
    // measurement over, the owner may call it at once at the end.
    void nextSetPoint();
    // Cancel: the run becomes idle at once; a measurement in progress is
    // cancelled if the operator answers "Are you sure?" with yes (else it
    // runs to its end, and no set point follows); the regulation is stopped;
    // the rows stay as they are.
    void cancel();
    // Ends the run for `why` without asking: the run becomes idle at once
    // and the regulation is stopped, but a measurement in progress
    // runs to its end and completes its row (MeasurementEnded), since its
    // results do not depend on what went wrong. No set point follows.
    // Ignored while no run is active. A fault status does this by itself.
    void halt(RunEventKind why, std::uint16_t statusWord = 0);

    // Results handed over by the history's add step while the thermostat is
    // in use: one row per channel with the reference temperature shown.
    void addResults(double referenceTemperature, std::span<const ChannelFigures> channels);
    const RunResults& results() const { return results_; }
    // The Report button.
    bool reportAvailable() const { return results_.reportAvailable(); }

    bool active() const { return active_; }
    RunPhase phase() const;
    // The Cancel button: while a run is active or the thermostat regulates.
    bool cancelAvailable() const { return active_ || thermostat_.running(); }
    // Seconds the current set point has been reported reached.
    int settleCount() const { return settle_; }
    // While settling: seconds until the measurement starts.
    int holdSecondsLeft() const { return settleSeconds_ + 1 - settle_; }
    // A halted run's measurement still runs to its end.
    bool finishingMeasurement() const { return finishingRow_.has_value(); }
    // The set point the run has sent (or tries to send) the thermostat to.
    std::optional<double> requestedSetPoint() const { return requested_; }
    const SetPointTable& table() const { return table_; }

private:
    class ChangeScope;

    void step();
    void resetRows();
    void trackCurrentRow();
    void sendCurrentSetPoint();
    void startMeasurement();
    // Ends the run: idle, row tracking off, regulation stopped.
    void stopRun(RunEventKind why, std::uint16_t statusWord = 0);
    // The measurement of a halted run has ended: its row is done.
    void finishHaltedMeasurement();
    void notify(RunEventKind kind, std::size_t row, int finalState = 0, std::uint16_t statusWord = 0);

    SetPointTable& table_;
    RunThermostat& thermostat_;
    RunMeasurement& measurement_;
    Clock& clock_;
    RunObserver* observer_ = nullptr;
    std::function<int()> settleSecondsSource_ = [] { return kDefaultSettleSeconds; };
    int settleSeconds_ = kDefaultSettleSeconds;  // this run's, from the source

    bool active_ = false;
    bool rowTracking_ = true;
    bool measuring_ = false;    // the current row's measurement was started by the run
    bool sendPending_ = false;  // local mode kept the set point from being sent
    int settle_ = 0;
    std::optional<Clock::Duration> approachTimeout_;
    Clock::TimePoint approachSince_;  // the current set point was first sent
    std::optional<std::size_t> finishingRow_;  // halted while this row was measured
    std::optional<double> requested_;
    Clock::TimePoint nextStep_;
    // After the last set point: look again whether the regulation stopped.
    std::optional<Clock::TimePoint> stopCheckAt_;

    RunResults results_;
    unsigned resultsVersion_ = 0;
    int depth_ = 0;  // nesting of public calls, for ChangeScope
};

// What pressing Measure does with the fan tool active.
enum class MeasurePress {
    StartRun,                 // start a set-point run
    Measure,                  // the ordinary Measure action
    StartRunUnlessLocalMode,  // warn while in local mode (Retry/Cancel), then start a run unless still local
};
MeasurePress decideMeasurePress(bool thermostatInUse, bool runActive, bool ready, bool propertiesVisible);

}  // namespace zm::setpoint
