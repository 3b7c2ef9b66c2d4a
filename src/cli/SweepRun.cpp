#include "cli/SweepRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "cli/Interrupts.h"
#include "cli/MeasureRunSimulation.h"
#include "cli/RunRecording.h"
#include "cli/SweepProgress.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/BackendSelect.h"
#include "device/Device.h"
#include "device/sim/SimulatedBench.h"
#include "engine/MeasurementWorker.h"
#include "engine/UiThread.h"
#include "engine/ZMeterLink.h"
#include "session/RunPresenter.h"
#include "setpoint/SetPointRun.h"
#include "setpoint/SetPointTable.h"
#include "setpoint/WorkRange.h"
#include "setpointlink/ControllerThermostat.h"
#include "setpointlink/PresenterMeasurement.h"
#include "setpointlink/ResultFigures.h"
#include "setpointlink/ThermostatController.h"
#include "thermostat/StatusBits.h"
#include "thermostat/ThermostatLink.h"

namespace zm::cli {
namespace {

using namespace std::chrono_literals;
using RealClock = std::chrono::steady_clock;

// Real time, whatever the time scale.
constexpr auto kLoopPeriod = 50ms;
constexpr auto kPrintPeriod = 1s;
// Status polls once a second of the run's clock, but no closer than this
// on a time-scaled clock.
constexpr auto kMinPollGap = 100ms;
// How long the hand-shake and the shut-down wait for a status reply, in
// real time; on the sweep's clock, as every wait of the sweep (the stop's
// kThermostatStopWait too), that times its time scale.
constexpr auto kStatusWait = 2000ms;
// The sweep's waits look whether their condition holds this often.
constexpr auto kLookPeriod = 5ms;
// A cancelled measurement gets this long to come to its end.
constexpr auto kCancelledMeasurementWait = 30s;

std::string celsius(double v) { return celsiusText(v) + " \xC2\xB0" "C"; }

// The Z-meter did not take a command or its stream stopped: it is gone (or
// as good as gone), and the next set point would only fail the same way.
bool zmeterLost(int finalState) {
    return finalState <= runCode(RunCommand::ErrorGt) && finalState >= runCode(RunCommand::ErrorRead);
}

// "-300.00 and 500.00 °C"
std::string celsiusList(const std::vector<double>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : i + 1 == values.size() ? " and " : ", ") + celsiusText(values[i]);
    return text + " \xC2\xB0" "C";
}

// What the run tells; all of it on the user-interface thread.
class SweepObserver final : public setpoint::RunObserver {
public:
    explicit SweepObserver(std::vector<SetPointRecord>& records, const RunPresenter& presenter)
        : records_(records), presenter_(presenter) {}

    setpoint::SetPointRun* run = nullptr;
    std::chrono::seconds approachTimeout{0};
    std::size_t measurementsStarted = 0;
    std::string measurementStartedUtc;
    // How the run ended early, when it did.
    SweepExit endExit = kSweepDone;
    std::string endProblem;
    std::optional<std::size_t> measuringRow;  // the row of the last measurement started
    bool waitingForPcMode = false;
    bool measurementNotStarted = false;

    void runEvent(const setpoint::RunEvent& e) override {
        switch (e.kind) {
            case setpoint::RunEventKind::WaitingForPcMode: waitingForPcMode = true; break;
            case setpoint::RunEventKind::MeasurementStarted:
                ++measurementsStarted;
                measurementStartedUtc = utcNow();
                measuringRow = e.row;
                break;
            case setpoint::RunEventKind::MeasurementNotStarted: measurementNotStarted = true; break;
            case setpoint::RunEventKind::MeasurementEnded:
                if (e.row < records_.size()) {
                    records_[e.row].measured = true;
                    // The worker rests in a final state once its run has ended.
                    if (const RunCommand c = presenter_.runCommand(); isFinal(c)) records_[e.row].state = c;
                    records_[e.row].status = presenter_.statusText();
                }
                if (zmeterLost(e.finalState)) {
                    end(kSweepNoZMeter, "the Z-meter stopped answering during the measurement at " + celsius(e.setPoint) +
                                            " (" + presenter_.statusText() + ")");
                    if (run) run->halt(setpoint::RunEventKind::ZMeterLost);
                }
                break;
            case setpoint::RunEventKind::ThermostatFault:
                end(kSweepFault, "the thermostat reports " + faultDescription(e.statusWord) + "; it was stopped");
                break;
            case setpoint::RunEventKind::ApproachTimedOut:
                end(kSweepNotReached, "the set point " + celsius(e.setPoint) + " was not reached within " +
                                          std::to_string(approachTimeout.count()) + " s; the thermostat was stopped");
                break;
            default: break;
        }
    }
    // The sweep has asked itself: it cancels only on a signal or a failure.
    bool confirm(std::string_view) override { return true; }

    // The first reason to end counts.
    void end(SweepExit exit, std::string problem) {
        if (endExit != kSweepDone) return;
        endExit = exit;
        endProblem = std::move(problem);
    }

private:
    std::vector<SetPointRecord>& records_;
    const RunPresenter& presenter_;
};

device::SimulatedBench simulatedBench(const SweepOptions& o, Clock& clock) {
    auto zmeter = makeSimulatedZMeter(o.measure.simulatedFaults);
    if (!o.simulatedModules.empty()) {
        for (int ch = 0; ch < device::ZMeterSimulator::kChannels; ++ch) {
            const bool wanted =
                std::find(o.simulatedModules.begin(), o.simulatedModules.end(), ch + 1) != o.simulatedModules.end();
            if (!wanted) zmeter->setModule(ch, {.connection = device::ZMeterSimulator::Connection::Open});
            else if (zmeter->module(ch).connection != device::ZMeterSimulator::Connection::Module)
                zmeter->setModule(ch, {});
        }
    }
    device::SimulatedBench bench = device::makeSimulatedBench(clock, 1.0, zmeter);
    device::ThermostatSimulator& thermostat = *bench.thermostat;
    thermostat.setLocalMode(o.simulatedLocalMode);
    const SimulatedThermostatFaults& f = o.thermostatFaults;
    thermostat.setFaultBits(f.faultBits);
    if (f.faultAfterS) thermostat.faultAfter(*f.faultAfterS);
    if (f.unplugAfterS) thermostat.unplugAfter(*f.unplugAfterS);
    thermostat.setRefuseSetPoints(f.refusesSetPoints);
    if (f.heldBelowK != 0.0) {
        device::ThermostatSimulator::Physics physics = device::benchThermostatPhysics();
        physics.heldBelowK = f.heldBelowK;
        thermostat.setPhysics(physics);
    }
    return bench;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return writeFileAtomically(path, text).ok();
}

const char* const kLocalModeText = "the thermostat went to local mode: press \"F2\" on its control panel";

enum class WaitEnd { Done, TimedOut, Interrupted };
enum class Signals { EndTheWait, Ignored };

// One sweep, read top to bottom in perform(): open the Z-meter and the
// thermostat, the hand-shake with the thermostat, the set-point loop and
// the shut-down. Every wait is on the sweep's clock and ends at once on a
// signal, except the shut-down's, which give the stop its chance.
class Sweep {
public:
    Sweep(const SweepOptions& o, const SweepSettings& settings, const SweepBench& bench)
        : o_(o), settings_(settings), bench_(bench), clock_(*bench.clock), presenter_(nf_, tools_) {}

    SweepOutcome perform() {
        if (open() && handShake()) runSetPoints();
        shutDown();
        return std::move(out_);
    }

private:
    bool open();
    bool handShake();
    void runSetPoints();
    void shutDown();

    // The pieces of the set-point loop.
    void prepareRun();
    void addToHistory();
    void tick();
    void watchSetPoint();
    void fail(SweepExit exit, std::string problem);
    std::string progress() const;
    // Set points that have become complete since the last call, for the
    // listener; nothing when none has.
    std::optional<SweepOutcome> newlyComplete();
    void stopThermostat();

    int signalNoted() const { return bench_.interruptSignal ? bench_.interruptSignal() : 0; }
    // Until `done`, until `limit` of the sweep's clock has passed (none: as
    // long as it takes) or, unless ignored, until a signal is noted. Looks
    // every few milliseconds of real time, so a clock that a simulated bench
    // runs faster, or one a test moves by hand, keeps its proportions.
    WaitEnd waitOnClock(const std::function<bool()>& done, std::optional<Clock::Duration> limit,
                        Signals signals = Signals::EndTheWait) const;
    // A real-time wait as long on the sweep's clock.
    Clock::Duration onTheClock(std::chrono::milliseconds realTime) const {
        return std::chrono::duration_cast<Clock::Duration>(realTime * (bench_.timeScale > 0 ? bench_.timeScale : 1.0));
    }

    const SweepOptions& o_;
    const SweepSettings& settings_;
    const SweepBench& bench_;
    Clock& clock_;
    SweepOutcome out_;

    const NumberFormat nf_ = NumberFormat::invariant();
    ToolSettings tools_;
    RunPresenter presenter_;
    setpoint::SetPointTable table_;
    UiThread ui_;  // after the presenter: it is gone before the presenter is
    std::unique_ptr<MeasurementWorker> worker_;
    bool workerRunning_ = false;
    std::unique_ptr<setpoint::ThermostatController> controller_;
    std::unique_ptr<setpoint::ControllerThermostat> thermostat_;
    std::unique_ptr<setpoint::PresenterMeasurement> measurement_;
    std::unique_ptr<setpoint::SetPointRun> run_;
    std::unique_ptr<SweepObserver> observer_;

    // The set-point loop's own state.
    std::optional<std::size_t> collected_;  // the measurement (by count) added last
    std::vector<bool> rowsIn_;              // the add step has run for the set point
    std::size_t completeSetPoints_ = 0;
    bool askedAgain_ = false;  // the current set point was sent a second time
    Clock::TimePoint lastPoll_{};
    RealClock::time_point lastPollReal_{};
};

WaitEnd Sweep::waitOnClock(const std::function<bool()>& done, std::optional<Clock::Duration> limit,
                           Signals signals) const {
    const std::optional<Clock::TimePoint> deadline =
        limit ? std::optional<Clock::TimePoint>(clock_.now() + *limit) : std::nullopt;
    for (;;) {
        if (done()) return WaitEnd::Done;
        if (signals == Signals::EndTheWait && signalNoted() != 0) return WaitEnd::Interrupted;
        if (deadline && clock_.now() >= *deadline) return WaitEnd::TimedOut;
        std::this_thread::sleep_for(kLookPeriod);
    }
}

// The Z-meter first: no thermostat moves for a sweep that cannot measure.
bool Sweep::open() {
    tools_.activeTool = Tool::Fan;
    tools_.fanStabilisationSec = settings_.fanStabilizationS;
    MeasurementInputs inputs;
    inputs.current = settings_.parameters.current;
    inputs.measuringTime = settings_.parameters.time;
    inputs.timeStep = settings_.parameters.step;
    presenter_.setInputs(inputs);
    presenter_.setAutoAddHistory(true);

    // The run goes through the table as loaded, as the window's does.
    table_.load(settings_.setPoints);
    for (double tset : table_.setPoints()) {
        SetPointRecord record;
        record.setPoint = tset;
        out_.setPoints.push_back(record);
    }

    // The worker's thread, the controller's and the link's threads it
    // starts take no signals: they are the main thread's.
    std::optional<InterruptsForMainThreadOnly> mainThreadOnly(std::in_place);
    worker_ = std::make_unique<MeasurementWorker>(*bench_.backend, nf_, presenter_, ui_, tools_, *bench_.zmeterClock);
    if (!worker_->connected()) {
        out_.exit = kSweepNoZMeter;
        // A Z-meter this user may not open is named as such, with the udev rule.
        const device::Status status = worker_->openStatus();
        out_.problem = status == device::Status::DeviceNotFound ? std::string("the Z-meter was not found")
                                                                : openFailureText(status);
        return false;
    }
    worker_->resume();
    workerRunning_ = true;
    controller_ = std::make_unique<setpoint::ThermostatController>(*bench_.backend, nf_, clock_, bench_.timeScale);
    mainThreadOnly.reset();

    // The connect bounds its own waits on the clock; a signal ends it here.
    controller_->connect();
    if (waitOnClock([this] { return !controller_->snapshot().connecting; }, std::nullopt) == WaitEnd::Interrupted)
        return false;
    const ThermostatLink& link = controller_->link();
    if (!link.isOpen()) {
        out_.exit = kSweepNoThermostat;
        out_.problem = link.lastStatus() == device::Status::DeviceBusy
                           ? std::string("\"") + kThermostatDescription +
                                 "\" is in use by another program (another zmeter or zmeter-cli)"
                           : std::string("\"") + kThermostatDescription + "\" was not found (" +
                                 device::statusText(link.lastStatus()) + ")";
        return false;
    }
    out_.thermostatIdentification = link.identification();
    if (settings_.listener) settings_.listener->started(out_.thermostatIdentification);
    return true;
}

// The thermostat answers, takes commands from the PC and has every set
// point within its work range: no set point outside it is ever sent.
bool Sweep::handShake() {
    ThermostatLink& link = controller_->link();
    link.statusReply().reset();
    controller_->pollStatus();
    switch (waitOnClock([&link] { return link.statusReply().isSet(); }, onTheClock(kStatusWait))) {
        case WaitEnd::Interrupted: return false;
        case WaitEnd::TimedOut:
            out_.exit = kSweepNotConfirmed;
            out_.problem = "the thermostat does not answer";
            return false;
        case WaitEnd::Done: break;
    }
    const std::uint64_t rangesBefore = link.values().rangeFrameCount();
    link.readWorkRange();
    if (link.isLocalMode()) {
        out_.exit = kSweepLocalMode;
        out_.problem = "the thermostat is in local mode: press \"F2\" on its control panel";
        return false;
    }
    const WaitEnd range =
        waitOnClock([&] { return link.values().rangeFrameCount() != rangesBefore; }, onTheClock(kStatusWait));
    if (range == WaitEnd::Interrupted) return false;
    if (range == WaitEnd::TimedOut) {
        std::fprintf(stderr, "zmeter-cli sweep: the thermostat did not report its work range; the set points "
                             "are sent unchecked\n");
        return true;
    }
    const setpoint::WorkRange workRange{link.workRangeLow(), link.workRangeHigh()};
    const std::vector<double> outside = setpoint::outsideWorkRange(settings_.setPoints, workRange);
    if (outside.empty()) return true;
    out_.exit = kSweepUsage;
    out_.problem = std::string(outside.size() == 1 ? "the set point " : "the set points ") + celsiusList(outside) +
                   (outside.size() == 1 ? " lies" : " lie") + " outside the thermostat's work range " +
                   celsiusText(workRange.low) + " .. " + celsiusText(workRange.high) + " \xC2\xB0" "C; nothing was sent";
    return false;
}

// The run, its thermostat (the controller) and its measurement (the
// presenter's Measure), and the history's add step.
void Sweep::prepareRun() {
    thermostat_ = std::make_unique<setpoint::ControllerThermostat>(*controller_);
    measurement_ = std::make_unique<setpoint::PresenterMeasurement>(
        presenter_, [this] { return worker_ && !worker_->finished(); });
    run_ = std::make_unique<setpoint::SetPointRun>(table_, *thermostat_, *measurement_, clock_);
    run_->setSettleSeconds(settings_.stabilizationS);
    run_->setApproachTimeout(o_.approachTimeout);
    observer_ = std::make_unique<SweepObserver>(out_.setPoints, presenter_);
    observer_->run = run_.get();
    observer_->approachTimeout = o_.approachTimeout;
    run_->setObserver(observer_.get());
    rowsIn_.assign(out_.setPoints.size(), false);
    RunHooks hooks;
    hooks.addToHistory = [this] { addToHistory(); };
    presenter_.setHooks(hooks);
    lastPoll_ = clock_.now();
    lastPollReal_ = RealClock::now();
}

// The history's add step while the thermostat is in use: once for each
// measurement the run started, when it has results in both polarities.
// The worker reaches it after its final state, when the run may already
// have moved on: the rows go to the set point the measurement was started
// at.
void Sweep::addToHistory() {
    if (!observer_->measuringRow || collected_ == observer_->measurementsStarted) return;
    const std::size_t row = *observer_->measuringRow;
    rowsIn_[row] = true;
    ChannelResults results = presenter_.results();
    if (validChannelCount(results) == 0) return;
    collected_ = observer_->measurementsStarted;
    const double ambient = presenter_.ambient();
    const MeasuredStep step{ambient,
                            presenter_.tamLabel(),
                            out_.setPoints[row].setPoint,
                            presenter_.identityText(),
                            observer_->measurementStartedUtc,
                            run_->active()};
    if (settings_.addStep && !settings_.addStep(results, step)) out_.historyFailed = true;
    const std::vector<setpoint::ChannelFigures> figures = setpoint::completeChannelFigures(results);
    out_.setPoints[row].firstResult = run_->results().rows().size();
    run_->addResults(ambient, figures);
    out_.setPoints[row].resultCount = run_->results().rows().size() - out_.setPoints[row].firstResult;
    out_.setPoints[row].ambient = ambient;
    out_.setPoints[row].figures = figures;
}

// The first reason to end counts.
void Sweep::fail(SweepExit exit, std::string problem) {
    if (out_.exit == kSweepDone) {
        out_.exit = exit;
        out_.problem = std::move(problem);
    }
    run_->cancel();
}

// The controller's answer to the set point the run asked for. One the
// thermostat did not show is asked once more, as the run itself does when
// a status does not show it yet; not shown again, the sweep ends. In local
// mode the controller sent nothing.
void Sweep::watchSetPoint() {
    const setpoint::ThermostatSnapshot s = controller_->snapshot();
    if (!s.requestedSetPoint || s.requestedSetPoint != run_->requestedSetPoint()) return;
    switch (s.setPointExchange) {
        case setpoint::SetPointExchange::Confirmed: askedAgain_ = false; break;
        case setpoint::SetPointExchange::NotConfirmed:
            if (askedAgain_) {
                fail(kSweepNotConfirmed, "the thermostat did not confirm the set point " + celsius(*s.requestedSetPoint));
            } else {
                askedAgain_ = true;
                run_->goToSetPoint();
            }
            break;
        case setpoint::SetPointExchange::Refused: fail(kSweepLocalMode, kLocalModeText); break;
        case setpoint::SetPointExchange::None:
        case setpoint::SetPointExchange::Sending: break;
    }
}

// On the stand-in user-interface thread.
void Sweep::tick() {
    if (clock_.now() - lastPoll_ >= 1s && RealClock::now() - lastPollReal_ >= kMinPollGap) {
        thermostat_->pollStatus();
        lastPoll_ = clock_.now();
        lastPollReal_ = RealClock::now();
    }
    run_->onTick();
    if (observer_->endExit != kSweepDone && out_.exit == kSweepDone) {
        out_.exit = observer_->endExit;
        out_.problem = observer_->endProblem;
    }
    if (!run_->active()) {
        if (observer_->measurementNotStarted && out_.exit == kSweepDone) {
            out_.exit = kSweepNoZMeter;
            out_.problem = "the measurement could not start: the Z-meter is gone";
        }
        return;
    }
    watchSetPoint();
    if (!run_->active()) return;
    const double requested = run_->requestedSetPoint().value_or(0.0);
    if (observer_->waitingForPcMode || thermostat_->localMode()) {
        fail(kSweepLocalMode, kLocalModeText);
    } else if (thermostat_->stale()) {
        // The Z-meter measures on without the thermostat: a measurement
        // in progress runs to its end and keeps its rows.
        if (run_->phase() == setpoint::RunPhase::Measuring) {
            if (out_.exit == kSweepDone) {
                out_.exit = kSweepNotConfirmed;
                out_.problem = "the thermostat stopped answering during the measurement at " + celsius(requested) +
                               "; that measurement was completed";
            }
            run_->halt(setpoint::RunEventKind::ThermostatLost);
        } else {
            fail(kSweepNotConfirmed, "the thermostat does not answer");
        }
    }
}

std::string Sweep::progress() const {
    const auto index = table_.current();
    if (!index || !run_->active()) return {};
    const ThermostatLink& link = controller_->link();
    SweepProgress p;
    p.index = *index;
    p.count = table_.size();
    p.setPoint = table_.rows()[*index].setPoint;
    const std::string temperature = link.temperatureText();
    if (!thermostat_->stale() && link.temperature() != kFailedNumber &&
        temperature.find_first_not_of(' ') != std::string::npos)
        p.temperature = temperature;
    switch (run_->phase()) {
        case setpoint::RunPhase::WaitingForPcMode: p.phase = SweepProgress::Phase::WaitingForPcMode; break;
        case setpoint::RunPhase::Approaching:
            // The thermostat reports the set point reached: the link's
            // hold, then the settle time.
            if (const auto held = link.values().reachedBitSeconds(); held && thermostat_->hasSetPoint(p.setPoint)) {
                p.phase = SweepProgress::Phase::Holding;
                p.holdSecondsLeft = std::max(kSettleThresholdSeconds + 1 - *held, 1) + run_->settleSeconds();
            } else {
                p.phase = SweepProgress::Phase::Approaching;
            }
            break;
        case setpoint::RunPhase::Settling:
            p.phase = SweepProgress::Phase::Holding;
            p.holdSecondsLeft = run_->holdSecondsLeft();
            break;
        case setpoint::RunPhase::Measuring:
            p.phase = SweepProgress::Phase::Measuring;
            p.countdown = presenter_.countdownText();
            break;
        case setpoint::RunPhase::Idle: return {};
    }
    return progressLine(p);
}

// Complete: the measurement has ended and its rows are in (a failed one
// has none to wait for). Set points complete in order.
std::optional<SweepOutcome> Sweep::newlyComplete() {
    const std::size_t before = completeSetPoints_;
    while (completeSetPoints_ < out_.setPoints.size()) {
        const SetPointRecord& r = out_.setPoints[completeSetPoints_];
        if (!r.measured || (!rowsIn_[completeSetPoints_] && !isFailure(r.state))) break;
        ++completeSetPoints_;
    }
    if (completeSetPoints_ == before || !settings_.listener) return std::nullopt;
    SweepOutcome soFar;
    soFar.thermostatIdentification = out_.thermostatIdentification;
    soFar.setPoints = out_.setPoints;
    soFar.results = run_->results();
    return soFar;
}

// Ticks the run on the stand-in user-interface thread until it has ended
// and its last measurement with it; prints progress once a second. A
// signal cancels the run at the next look.
void Sweep::runSetPoints() {
    prepareRun();
    out_.setPointSent = true;
    ui_.invokeAndWait([this] {
        run_->startRun();
        tick();
    });
    RealClock::time_point lastPrint = RealClock::now() - kPrintPeriod;
    std::optional<RealClock::time_point> cancelledAt;
    for (;;) {
        if (signalNoted() != 0 && !cancelledAt) {
            cancelledAt = RealClock::now();
            ui_.invokeAndWait([this] { run_->cancel(); });
        }
        bool done = false;
        std::string line;
        const bool printDue = RealClock::now() - lastPrint >= kPrintPeriod;
        std::optional<SweepOutcome> soFar;
        ui_.invokeAndWait([&] {
            tick();
            // A halted run's measurement that has just ended completes its row.
            if (!run_->active() && !measurement_->inProgress()) run_->nextSetPoint();
            // A cancelled measurement gets a while to end; one the run let
            // finish runs its full time.
            if (!run_->active() && !cancelledAt && out_.exit != kSweepDone && !run_->finishingMeasurement())
                cancelledAt = RealClock::now();
            done = !run_->active() && (!measurement_->inProgress() || worker_->finished());
            if (printDue) line = progress();
            soFar = newlyComplete();
        });
        if (soFar) settings_.listener->setPointComplete(*soFar, completeSetPoints_ - 1);
        if (printDue) {
            lastPrint = RealClock::now();
            if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
        }
        if (done) break;
        if (cancelledAt && RealClock::now() - *cancelledAt > kCancelledMeasurementWait) break;
        std::this_thread::sleep_for(kLoopPeriod);
    }
}

// The regulation is stopped (asked by the run); see it on the wire and
// confirmed before the link closes. A signal does not cut these waits
// short: the stop is what it asked for.
void Sweep::stopThermostat() {
    ThermostatLink& link = controller_->link();
    const auto written = [this] { return controller_->waitStopWritten(0ms); };
    if (waitOnClock(written, onTheClock(kThermostatStopWait), Signals::Ignored) != WaitEnd::Done) {
        out_.stopNotSent = true;
        return;
    }
    link.statusReply().reset();
    controller_->pollStatus();
    const auto replied = [&link] { return link.statusReply().isSet(); };
    if (waitOnClock(replied, onTheClock(kStatusWait), Signals::Ignored) != WaitEnd::Done || !link.running()) return;
    ui_.invokeAndWait([this] { thermostat_->stopRegulation(); });
    if (waitOnClock(written, onTheClock(kThermostatStopWait), Signals::Ignored) != WaitEnd::Done) out_.stopNotSent = true;
}

// The controller's exchanges end first (a set point confirmed meanwhile
// would start the regulation after the run's stop), then the thermostat is
// stopped, the worker ended and the Z-meter closed with "st", and the
// thermostat's link closed.
void Sweep::shutDown() {
    if (controller_) controller_->shutdown();
    if (run_) {
        if (settings_.listener) settings_.listener->stopping();
        stopThermostat();
    }
    if (workerRunning_) {
        worker_->terminate();
        while (!worker_->finished()) std::this_thread::sleep_for(2ms);
    }
    if (run_) {
        ui_.invokeAndWait([this] {
            out_.results = run_->results();
            presenter_.setHooks({});
            run_->setObserver(nullptr);
        });
    }
    worker_.reset();
    if (controller_) controller_->link().close();
    out_.interruptSignal = signalNoted();
}

}  // namespace

std::string interruptionText(const SweepOutcome& outcome) {
    const char* thermostat = !outcome.setPointSent ? "nothing was sent to the thermostat"
                             : outcome.stopNotSent ? "the thermostat did not take the stop: stop it on its control panel"
                                                   : "the thermostat was stopped";
    return "interrupted by signal " + std::to_string(outcome.interruptSignal) + ", " + thermostat;
}

SweepOutcome performSweep(const SweepOptions& o, const SweepSettings& settings, const SweepBench& bench) {
    Sweep sweep(o, settings, bench);
    return sweep.perform();
}

SweepOutcome performSweep(const SweepOptions& o, const SweepSettings& settings) {
    const bool simulate = o.measure.devices.simulate;
    const double scale = simulate ? o.measure.timeScale : 1.0;
    ScaledClock scaled(scale);
    Clock& clock = simulate ? static_cast<Clock&>(scaled) : Clock::system();
    const device::SimulatedBench simulated = simulate ? simulatedBench(o, clock) : device::SimulatedBench{};
    const auto backend = device::makeBackend(o.measure.devices, simulated.backend);
    const SweepBench bench{backend.get(), &clock, &clock, scale, [] { return interruptSignal(); }};
    SweepOutcome out = performSweep(o, settings, bench);
    if (simulated.zmeter) out.simulateLogFailed = !reportSimulatedZMeter(*simulated.zmeter, o.measure.simulateLog);
    if (simulated.thermostat && !o.thermostatLog.empty() &&
        !writeLines(o.thermostatLog, simulated.thermostat->commands()))
        out.simulateLogFailed = true;
    return out;
}

}  // namespace zm::cli
