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
#include "setpointlink/LinkThermostat.h"
#include "setpointlink/PresenterMeasurement.h"
#include "setpointlink/ResultFigures.h"
#include "setpointlink/ThermostatController.h"
#include "thermostat/StatusBits.h"
#include "thermostat/Requests.h"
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
constexpr auto kStatusWait = 2000ms;
constexpr auto kStopWait = 2000ms;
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
    int notConfirmedStreak = 0;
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
            case setpoint::RunEventKind::SetPointSent: notConfirmedStreak = 0; break;
            case setpoint::RunEventKind::SetPointNotConfirmed: ++notConfirmedStreak; break;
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
    return writeFileAtomically(path, text).ok;
}

}  // namespace

SweepOutcome performSweep(const SweepOptions& o, const SweepSettings& settings) {
    SweepOutcome out;
    const bool simulate = o.measure.devices.simulate;
    const double scale = simulate ? o.measure.timeScale : 1.0;
    ScaledClock scaled(scale);
    Clock& clock = simulate ? static_cast<Clock&>(scaled) : Clock::system();
    const device::SimulatedBench bench = simulate ? simulatedBench(o, clock) : device::SimulatedBench{};
    const auto backend = device::makeBackend(o.measure.devices, bench.backend);

    ToolSettings tools;
    tools.activeTool = Tool::Fan;
    tools.fanStabilisationSec = settings.fanStabilizationS;
    const NumberFormat nf = NumberFormat::invariant();
    RunPresenter presenter(nf, tools);
    MeasurementInputs inputs;
    inputs.current = settings.parameters.current;
    inputs.measuringTime = settings.parameters.time;
    inputs.timeStep = settings.parameters.step;
    presenter.setInputs(inputs);
    presenter.setAutoAddHistory(true);

    // The run goes through the table as loaded, as the window's does.
    setpoint::SetPointTable table;
    table.load(settings.setPoints);
    for (double tset : table.setPoints()) {
        SetPointRecord record;
        record.setPoint = tset;
        out.setPoints.push_back(record);
    }

    std::optional<InterruptsForMainThreadOnly> mainThreadOnly(std::in_place);
    UiThread ui;  // after the presenter: it is gone before the presenter is
    auto worker = std::make_unique<MeasurementWorker>(*backend, nf, presenter, ui, tools, clock);
    if (!worker->connected()) {
        out.exit = kSweepNoZMeter;
        // A Z-meter this user may not open is named as such, with the udev rule.
        const device::Status status = worker->openStatus();
        out.problem = status == device::Status::DeviceNotFound ? std::string("the Z-meter was not found")
                                                               : openFailureText(status);
        return out;
    }
    worker->resume();
    // The controller's thread, and the link's threads it starts, take no
    // signals: they are the main thread's.
    setpoint::ThermostatController controller(*backend, nf, clock, scale);
    mainThreadOnly.reset();
    controller.connect();
    while (controller.snapshot().connecting) std::this_thread::sleep_for(10ms);
    ThermostatLink& link = controller.link();
    if (!link.isOpen()) {
        out.exit = kSweepNoThermostat;
        out.problem = link.lastStatus() == device::Status::DeviceBusy
                          ? std::string("\"") + kThermostatDescription +
                                "\" is in use by another program (another zmeter or zmeter-cli)"
                          : std::string("\"") + kThermostatDescription + "\" was not found (" +
                                device::statusText(link.lastStatus()) + ")";
        return out;
    }
    out.thermostatIdentification = link.identification();
    if (settings.listener) settings.listener->started(out.thermostatIdentification);

    link.statusReply().reset();
    link.pollStatus();
    if (!link.statusReply().wait(kStatusWait)) {
        out.exit = kSweepNotConfirmed;
        out.problem = "the thermostat does not answer";
        return out;
    }
    const std::uint64_t rangesBefore = link.values().rangeFrameCount();
    link.readWorkRange();
    if (link.isLocalMode()) {
        out.exit = kSweepLocalMode;
        out.problem = "the thermostat is in local mode: press \"F2\" on its control panel";
        return out;
    }
    // No set point outside the thermostat's work range is ever sent.
    const RealClock::time_point rangeDeadline = RealClock::now() + kStatusWait;
    while (link.values().rangeFrameCount() == rangesBefore && RealClock::now() < rangeDeadline)
        std::this_thread::sleep_for(10ms);
    if (link.values().rangeFrameCount() == rangesBefore) {
        std::fprintf(stderr, "zmeter-cli sweep: the thermostat did not report its work range; the set points "
                             "are sent unchecked\n");
    } else {
        const setpoint::WorkRange range{link.workRangeLow(), link.workRangeHigh()};
        const std::vector<double> outside = setpoint::outsideWorkRange(settings.setPoints, range);
        if (!outside.empty()) {
            out.exit = kSweepUsage;
            out.problem = std::string(outside.size() == 1 ? "the set point " : "the set points ") +
                          celsiusList(outside) + (outside.size() == 1 ? " lies" : " lie") +
                          " outside the thermostat's work range " + celsiusText(range.low) + " .. " +
                          celsiusText(range.high) + " \xC2\xB0" "C; nothing was sent";
            return out;
        }
    }

    setpoint::LinkThermostat thermostat(link);
    setpoint::PresenterMeasurement measurement(presenter, [&] { return !worker->finished(); });
    setpoint::SetPointRun run(table, thermostat, measurement, clock);
    run.setSettleSeconds(settings.stabilizationS);
    run.setApproachTimeout(o.approachTimeout);
    SweepObserver observer(out.setPoints, presenter);
    observer.run = &run;
    observer.approachTimeout = o.approachTimeout;
    run.setObserver(&observer);

    // The history's add step while the thermostat is in use: once for each
    // measurement the run started, when it has results in both polarities.
    // The worker reaches it after its final state, when the run may already
    // have moved on: the rows go to the set point the measurement was
    // started at.
    std::optional<std::size_t> collected;  // the measurement (by count) added last
    std::vector<bool> rowsIn(out.setPoints.size(), false);  // the add step has run for the set point
    RunHooks hooks;
    hooks.addToHistory = [&] {
        if (!observer.measuringRow || collected == observer.measurementsStarted) return;
        const std::size_t row = *observer.measuringRow;
        rowsIn[row] = true;
        ChannelResults results = presenter.results();
        if (validChannelCount(results) == 0) return;
        collected = observer.measurementsStarted;
        const double ambient = presenter.ambient();
        const MeasuredStep step{ambient,
                                presenter.tamLabel(),
                                out.setPoints[row].setPoint,
                                presenter.identityText(),
                                observer.measurementStartedUtc,
                                run.active()};
        if (settings.addStep && !settings.addStep(results, step)) out.historyFailed = true;
        const std::vector<setpoint::ChannelFigures> figures = setpoint::completeChannelFigures(results);
        out.setPoints[row].firstResult = run.results().rows().size();
        run.addResults(ambient, figures);
        out.setPoints[row].resultCount = run.results().rows().size() - out.setPoints[row].firstResult;
        out.setPoints[row].ambient = ambient;
        out.setPoints[row].figures = figures;
    };
    presenter.setHooks(hooks);

    auto fail = [&](SweepExit exit, std::string problem) {
        if (out.exit == kSweepDone) {
            out.exit = exit;
            out.problem = std::move(problem);
        }
        run.cancel();
    };
    Clock::TimePoint lastPoll = clock.now();
    RealClock::time_point lastPollReal = RealClock::now();
    auto tick = [&] {
        if (clock.now() - lastPoll >= 1s && RealClock::now() - lastPollReal >= kMinPollGap) {
            thermostat.pollStatus();
            lastPoll = clock.now();
            lastPollReal = RealClock::now();
        }
        run.onTick();
        if (observer.endExit != kSweepDone && out.exit == kSweepDone) {
            out.exit = observer.endExit;
            out.problem = observer.endProblem;
        }
        if (!run.active()) {
            if (observer.measurementNotStarted && out.exit == kSweepDone) {
                out.exit = kSweepNoZMeter;
                out.problem = "the measurement could not start: the Z-meter is gone";
            }
            return;
        }
        const double requested = run.requestedSetPoint().value_or(0.0);
        if (observer.notConfirmedStreak >= 2) {
            fail(kSweepNotConfirmed, "the thermostat did not confirm the set point " + celsius(requested));
        } else if (observer.waitingForPcMode || thermostat.localMode()) {
            fail(kSweepLocalMode, "the thermostat went to local mode: press \"F2\" on its control panel");
        } else if (thermostat.stale()) {
            // The Z-meter measures on without the thermostat: a measurement
            // in progress runs to its end and keeps its rows.
            if (run.phase() == setpoint::RunPhase::Measuring) {
                if (out.exit == kSweepDone) {
                    out.exit = kSweepNotConfirmed;
                    out.problem = "the thermostat stopped answering during the measurement at " + celsius(requested) +
                                  "; that measurement was completed";
                }
                run.halt(setpoint::RunEventKind::ThermostatLost);
            } else {
                fail(kSweepNotConfirmed, "the thermostat does not answer");
            }
        }
    };
    auto progress = [&]() -> std::string {
        const auto index = table.current();
        if (!index || !run.active()) return {};
        SweepProgress p;
        p.index = *index;
        p.count = table.size();
        p.setPoint = table.rows()[*index].TSet;
        const std::string temperature = link.temperatureText();
        if (!thermostat.stale() && link.temperature() != kFailedNumber &&
            temperature.find_first_not_of(' ') != std::string::npos)
            p.temperature = temperature;
        switch (run.phase()) {
            case setpoint::RunPhase::WaitingForPcMode: p.phase = SweepProgress::Phase::WaitingForPcMode; break;
            case setpoint::RunPhase::Approaching:
                // The thermostat reports the set point reached: the link's
                // hold, then the settle time.
                if (const auto held = link.values().reachedBitSeconds();
                    held && thermostat.hasSetPoint(p.setPoint)) {
                    p.phase = SweepProgress::Phase::Holding;
                    p.holdSecondsLeft = std::max(kSettleThresholdSeconds + 1 - *held, 1) + run.settleSeconds();
                } else {
                    p.phase = SweepProgress::Phase::Approaching;
                }
                break;
            case setpoint::RunPhase::Settling:
                p.phase = SweepProgress::Phase::Holding;
                p.holdSecondsLeft = run.holdSecondsLeft();
                break;
            case setpoint::RunPhase::Measuring:
                p.phase = SweepProgress::Phase::Measuring;
                p.countdown = presenter.countdownText();
                break;
            case setpoint::RunPhase::Idle: return {};
        }
        return progressLine(p);
    };

    ui.invokeAndWait([&] {
        run.startRun();
        tick();
    });
    RealClock::time_point lastPrint = RealClock::now() - kPrintPeriod;
    std::size_t completeSetPoints = 0;
    std::optional<RealClock::time_point> cancelledAt;
    for (;;) {
        std::this_thread::sleep_for(kLoopPeriod);
        if (interruptSignal() != 0 && !cancelledAt) {
            cancelledAt = RealClock::now();
            ui.invokeAndWait([&] { run.cancel(); });
        }
        bool done = false;
        std::string line;
        const bool printDue = RealClock::now() - lastPrint >= kPrintPeriod;
        std::optional<SweepOutcome> soFar;  // when a set point has become complete
        ui.invokeAndWait([&] {
            tick();
            // A halted run's measurement that has just ended completes its row.
            if (!run.active() && !measurement.inProgress()) run.nextSetPoint();
            // A cancelled measurement gets a while to end; one the run let
            // finish runs its full time.
            if (!run.active() && !cancelledAt && out.exit != kSweepDone && !run.finishingMeasurement())
                cancelledAt = RealClock::now();
            done = !run.active() && (!measurement.inProgress() || worker->finished());
            if (printDue) line = progress();
            // Complete: the measurement has ended and its rows are in (a
            // failed one has none to wait for). Set points complete in order.
            const std::size_t before = completeSetPoints;
            while (completeSetPoints < out.setPoints.size()) {
                const SetPointRecord& r = out.setPoints[completeSetPoints];
                if (!r.measured || (!rowsIn[completeSetPoints] && !isFailure(r.state))) break;
                ++completeSetPoints;
            }
            if (completeSetPoints != before && settings.listener) {
                soFar.emplace();
                soFar->thermostatIdentification = out.thermostatIdentification;
                soFar->setPoints = out.setPoints;
                soFar->results = run.results();
            }
        });
        if (soFar) settings.listener->setPointComplete(*soFar, completeSetPoints - 1);
        if (printDue) {
            lastPrint = RealClock::now();
            if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
        }
        if (done) break;
        if (cancelledAt && RealClock::now() - *cancelledAt > kCancelledMeasurementWait) break;
    }

    // The regulation is stopped (queued by the run); see it on the wire and
    // confirmed before the link closes.
    if (!thermostat.waitStopWritten(kStopWait))
        std::fprintf(stderr, "zmeter-cli sweep: \"%s\" could not be sent\n", std::string(kStopRegulationRequest).c_str());
    link.statusReply().reset();
    link.pollStatus();
    if (link.statusReply().wait(kStatusWait) && link.running()) {
        ui.invokeAndWait([&] { thermostat.stopRegulation(); });
        thermostat.waitStopWritten(kStopWait);
    }

    worker->terminate();
    while (!worker->finished()) std::this_thread::sleep_for(2ms);
    ui.invokeAndWait([&] {
        out.results = run.results();
        presenter.setHooks({});
        run.setObserver(nullptr);
    });
    worker.reset();  // closes the Z-meter link with "st"
    controller.shutdown();
    link.close();
    if (bench.zmeter) out.simulateLogFailed = !reportSimulatedZMeter(*bench.zmeter, o.measure.simulateLog);
    if (bench.thermostat && !o.thermostatLog.empty() && !writeLines(o.thermostatLog, bench.thermostat->commands()))
        out.simulateLogFailed = true;
    out.interruptSignal = interruptSignal();
    return out;
}

}  // namespace zm::cli
