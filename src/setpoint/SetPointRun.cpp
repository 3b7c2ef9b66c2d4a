/*
 * Runs the set-point sequence as a once-a-second state machine. onTick calls step for each whole
 * elapsed second; step refreshes the current row from the thermostat, checks for a fault, counts
 * settle seconds and starts the measurement. nextSetPoint completes a row and sends the next set
 * point. Each public entry wraps its work in a ChangeScope, which tells the observer what changed
 * once the outermost call returns. Only halt, not cancel, leaves finishingRow_ set, so that a
 * running measurement can later complete its row.
 */
#include "setpoint/SetPointRun.h"

#include <utility>
#include <vector>

namespace zm::setpoint {

namespace {
constexpr std::chrono::seconds kStep{1};
// How long after the last set point the run looks again whether the
// thermostat has stopped regulating.
constexpr std::chrono::seconds kStopCheckDelay{2};
}  // namespace

// Tells the observer what a public call changed, once, when the outermost
// call returns.
class SetPointRun::ChangeScope {
public:
    // Only the first scope of a nesting takes the snapshot, so a halt or nextSetPoint called
    // inside onTick is reported once, together with it.
    explicit ChangeScope(SetPointRun& run) : run_(run), outermost_(run.depth_++ == 0) {
        if (outermost_) {
            rows_ = run_.table_.rows();
            current_ = run_.table_.current();
            active_ = run_.active_;
            phase_ = run_.phase();
            resultsVersion_ = run_.resultsVersion_;
        }
    }
    ~ChangeScope() {
        --run_.depth_;
        if (!outermost_ || !run_.observer_) return;
        RunObserver& o = *run_.observer_;
        if (rows_ != run_.table_.rows() || current_ != run_.table_.current()) o.rowsChanged();
        if (active_ != run_.active_ || phase_ != run_.phase()) o.runStateChanged();
        if (resultsVersion_ != run_.resultsVersion_) o.resultsChanged();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    SetPointRun& run_;
    bool outermost_;
    std::vector<SetPointRow> rows_;
    std::optional<std::size_t> current_;
    bool active_ = false;
    RunPhase phase_ = RunPhase::Idle;
    unsigned resultsVersion_ = 0;
};

SetPointRun::SetPointRun(SetPointTable& table, RunThermostat& thermostat, RunMeasurement& measurement, Clock& clock)
    : table_(table), thermostat_(thermostat), measurement_(measurement), clock_(clock), nextStep_(clock.now() + kStep) {}

void SetPointRun::setSettleSecondsSource(std::function<int()> source) {
    // An empty function falls back to the default 30 s; during a run the run keeps its time, and
    // startRun reads the source again.
    settleSecondsSource_ = source ? std::move(source) : [] { return kDefaultSettleSeconds; };
    if (!active_) settleSeconds_ = settleSecondsSource_();
}

bool SetPointRun::startRun() {
    if (active_ || table_.empty()) return false;
    const ChangeScope scope(*this);
    active_ = true;
    settleSeconds_ = settleSecondsSource_();
    resetRows();
    // A counter left over from an earlier run would shorten the first settle.
    settle_ = 0;
    measuring_ = false;
    sendPending_ = false;
    finishingRow_.reset();
    stopCheckAt_.reset();
    approachSince_ = clock_.now();
    sendCurrentSetPoint();
    // Set after the send, so that time the send spent waiting is not caught up by a burst of steps
    // in onTick.
    nextStep_ = clock_.now() + kStep;
    return true;
}

void SetPointRun::resetRows() {
    rowTracking_ = false;
    std::vector<double> setPoints = table_.setPoints();
    table_.load(setPoints);  // every row new, the first current
    rowTracking_ = true;
    results_.clear();
    ++resultsVersion_;
}

void SetPointRun::goToSetPoint() {
    const ChangeScope scope(*this);
    const auto index = table_.current();
    if (!index) return;
    const double tset = table_.rows()[*index].setPoint;
    // Recorded even in local mode, so requestedSetPoint shows the target while it stays unsent.
    requested_ = tset;
    if (thermostat_.localMode()) {
        sendPending_ = true;
        notify(RunEventKind::WaitingForPcMode, *index);
    } else {
        sendPending_ = false;
        if (thermostat_.sendSetPoint(tset)) {
            // Regulation starts only after a confirmed send; an unconfirmed one leaves the
            // regulation as it was.
            thermostat_.startRegulation();
            notify(RunEventKind::SetPointSent, *index);
        } else {
            notify(RunEventKind::SetPointNotConfirmed, *index);
        }
    }
    if (SetPointRow* row = table_.currentRow()) row->startDistanceMilli = distanceMilli(tset, thermostat_.temperature()).value_or(0);
}

void SetPointRun::sendCurrentSetPoint() {
    // A thermostat that reports a fault is sent nowhere.
    if (const std::uint16_t fault = thermostat_.faultBits(); fault != 0) {
        halt(RunEventKind::ThermostatFault, fault);
        return;
    }
    goToSetPoint();
    // Not confirmed: once more.
    if (!sendPending_ && requested_ && !thermostat_.hasSetPoint(*requested_)) goToSetPoint();
}

void SetPointRun::onTick() {
    const ChangeScope scope(*this);
    if (stopCheckAt_ && clock_.now() >= *stopCheckAt_) {
        stopCheckAt_.reset();
        if (!active_ && thermostat_.running()) thermostat_.stopRegulation();
    }
    // With nextStep_ at t+1, a tick at t+3.5 runs three steps and leaves nextStep_ at t+4; a step
    // that sends moves nextStep_ a second past now, which ends the loop.
    while (clock_.now() >= nextStep_) {
        nextStep_ += kStep;
        step();
    }
}

void SetPointRun::step() {
    // Tracking comes first so that the reached flag and distance used below belong to this second.
    trackCurrentRow();
    if (!active_) {
        finishHaltedMeasurement();
        return;
    }
    if (const std::uint16_t fault = thermostat_.faultBits(); fault != 0) {
        halt(RunEventKind::ThermostatFault, fault);
        return;
    }
    if (measuring_) {
        if (!measurement_.inProgress()) nextSetPoint();
        return;
    }
    // A measurement the run did not start holds the settle counter where it is.
    if (measurement_.inProgress()) return;
    if (sendPending_ && !thermostat_.localMode()) {
        sendCurrentSetPoint();
        nextStep_ = clock_.now() + kStep;
        trackCurrentRow();
    }
    const SetPointRow* row = table_.currentRow();
    if (!row) return;
    // Any second not reported reached restarts the count; with 30 s the measurement starts on the
    // 31st consecutive reached step.
    settle_ = row->setPointReached ? settle_ + 1 : 0;
    if (settle_ > settleSeconds_) {
        startMeasurement();
        return;
    }
    // Checked only on steps that did not start a measurement; it covers settling as well as
    // approach.
    if (approachTimeout_ && clock_.now() - approachSince_ >= *approachTimeout_) halt(RunEventKind::ApproachTimedOut);
}

void SetPointRun::trackCurrentRow() {
    if (!rowTracking_) return;
    SetPointRow* row = table_.currentRow();
    if (!row) return;
    // Reached counts only for this row's set point: a thermostat held at
    // another one (local mode, a set point it never took) is not there.
    const bool fresh = !thermostat_.stale();
    // Stale values count as not reached and leave the distance as last seen.
    row->setPointReached = fresh && thermostat_.setPointReached() && thermostat_.hasSetPoint(row->setPoint);
    if (row->measurementStarted) {
        row->distanceMilli = 0;
    } else if (fresh) {
        if (const auto d = distanceMilli(row->setPoint, thermostat_.temperature())) row->distanceMilli = *d;
    }
}

void SetPointRun::startMeasurement() {
    const std::size_t index = *table_.current();
    SetPointRow& row = *table_.currentRow();
    const int progressBefore = row.distanceMilli;
    row.measurementStarted = true;
    row.distanceMilli = 0;
    measuring_ = true;
    // The event goes out before start; if start fails, the row is restored only while it is still
    // current, and then the run stops.
    notify(RunEventKind::MeasurementStarted, index);
    if (measurement_.start()) return;
    measuring_ = false;
    if (SetPointRow* r = table_.currentRow(); r && table_.current() == index) {
        r->measurementStarted = false;
        r->distanceMilli = progressBefore;
    }
    stopRun(RunEventKind::MeasurementNotStarted);
}

void SetPointRun::nextSetPoint() {
    if (!active_) {
        finishHaltedMeasurement();
        return;
    }
    if (!measuring_) return;
    const ChangeScope scope(*this);
    measuring_ = false;
    if (!table_.current()) {  // the rows were taken away meanwhile
        stopRun(RunEventKind::Finished);
        return;
    }
    // Off while the row is completed and the table advanced; on again afterwards unless the
    // observer halted the run.
    rowTracking_ = false;
    const std::size_t index = *table_.current();
    SetPointRow& row = *table_.currentRow();
    row.distanceMilli = 0;
    row.measured = true;
    notify(RunEventKind::MeasurementEnded, index, measurement_.finalState());
    if (!active_) return;  // the observer halted the run: no set point follows
    if (!table_.next()) {
        stopRun(RunEventKind::Finished);
        // Two seconds later onTick stops the regulation again if the status still shows it running
        // and no run has started.
        stopCheckAt_ = clock_.now() + kStopCheckDelay;
    } else {
        settle_ = 0;
        approachSince_ = clock_.now();
        sendCurrentSetPoint();
        nextStep_ = clock_.now() + kStep;
    }
    rowTracking_ = true;
}

void SetPointRun::cancel() {
    const ChangeScope scope(*this);
    // The run is idle before the question is asked; clearing finishingRow_ means no
    // MeasurementEnded follows a cancel.
    active_ = false;
    measuring_ = false;
    finishingRow_.reset();
    if (measurement_.inProgress()) {
        const bool yes = observer_ ? observer_->confirm(kCancelQuestion) : true;
        if (yes && measurement_.inProgress()) measurement_.cancel();
    }
    stopRun(RunEventKind::Cancelled);
}

void SetPointRun::stopRun(RunEventKind why, std::uint16_t statusWord) {
    active_ = false;
    measuring_ = false;
    sendPending_ = false;
    rowTracking_ = false;
    // The regulation stop is sent in every phase; the event names the current row, or row 0 when
    // there is none.
    thermostat_.stopRegulation();
    notify(why, table_.current().value_or(0), 0, statusWord);
}

void SetPointRun::halt(RunEventKind why, std::uint16_t statusWord) {
    if (!active_) return;
    const ChangeScope scope(*this);
    // Only the run's own measurement, still in progress, is left to complete its row.
    if (measuring_ && measurement_.inProgress()) finishingRow_ = table_.current();
    stopRun(why, statusWord);
}

void SetPointRun::finishHaltedMeasurement() {
    // Step calls this each second while idle until the measurement is over; a row that is no
    // longer current is dropped without an event.
    if (!finishingRow_ || measurement_.inProgress()) return;
    const std::size_t index = *finishingRow_;
    finishingRow_.reset();
    SetPointRow* row = table_.currentRow();
    if (!row || table_.current() != index) return;  // the rows were edited meanwhile
    const ChangeScope scope(*this);
    row->distanceMilli = 0;
    row->measured = true;
    notify(RunEventKind::MeasurementEnded, index, measurement_.finalState());
}

void SetPointRun::addResults(double referenceTemperature, std::span<const ChannelFigures> channels) {
    const ChangeScope scope(*this);
    // Only added rows bump the version, so a hand-over with no valid channel tells the observer
    // nothing.
    if (results_.add(referenceTemperature, channels) > 0) ++resultsVersion_;
}

RunPhase SetPointRun::phase() const {
    if (!active_) return RunPhase::Idle;
    if (measuring_) return RunPhase::Measuring;
    if (sendPending_) return RunPhase::WaitingForPcMode;
    const SetPointRow* row = table_.currentRow();
    if (row && row->setPointReached) return RunPhase::Settling;
    return RunPhase::Approaching;
}

void SetPointRun::notify(RunEventKind kind, std::size_t row, int finalState, std::uint16_t statusWord) {
    if (!observer_) return;
    RunEvent event{kind, row, row < table_.size() ? table_.rows()[row].setPoint : 0.0, finalState, statusWord};
    observer_->runEvent(event);
}

// Thermostat in use, run idle and ready gives StartRun; otherwise thermostat in use or run active
// gives Measure; if neither, ready with the properties visible gives StartRunUnlessLocalMode.
MeasurePress decideMeasurePress(bool thermostatInUse, bool runActive, bool ready, bool propertiesVisible) {
    if (thermostatInUse && !runActive && ready) return MeasurePress::StartRun;
    if (thermostatInUse || runActive) return MeasurePress::Measure;
    if (ready && propertiesVisible) return MeasurePress::StartRunUnlessLocalMode;
    return MeasurePress::Measure;
}

}  // namespace zm::setpoint
