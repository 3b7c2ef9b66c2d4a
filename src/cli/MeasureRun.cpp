#include "cli/MeasureRun.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/Interrupts.h"
#include "common/AtomicFile.h"
#include "common/NumberFormat.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "vocabulary/RunCommand.h"
#include "session/RunPresenter.h"
#include "engine/MeasurementWorker.h"
#include "engine/UiThread.h"
#include "engine/ZMeterLink.h"

namespace zm::cli {
namespace {

// How often the main thread looks for the end of the run and for a signal.
constexpr auto kWatchPeriod = std::chrono::milliseconds(20);

// Progress on stderr, and the end of the run for the main thread.
class ProgressView final : public RunView {
public:
    void statusTextChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void countdownChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void pointsAppended(int series, std::size_t first, std::size_t) override {
        if (first != 0) return;
        if (series == TraceModel::kSamplesFirst) std::fprintf(stderr, "Sampling the minus polarity\n");
        if (series == TraceModel::kSamplesSecond) std::fprintf(stderr, "Sampling the plus polarity\n");
    }
    void ambientChanged(double celsius) override { ambient_ = celsius; }
    // The last ambient reported; read on the user-interface thread only.
    std::optional<double> ambient() const { return ambient_; }
    void runEnded(RunCommand state) override {
        std::lock_guard lock(mutex_);
        state_ = state;
        ended_.notify_all();
    }
    // True once the run has ended, waiting at most `d` for it.
    bool waitForEnd(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, d, [&] { return state_.has_value(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<RunCommand> state_;
    std::optional<double> ambient_;
};

// Every stored sample: channel, polarity, index, time, U, Ua. Streamed
// through the crash-safe write in pieces: a long run holds millions.
bool dumpSamples(const std::string& path, const WorkerData& data, const RunOutcome& o) {
    constexpr std::size_t kPiece = 1 << 20;
    const Outcome written = writeFileAtomicallyWith(path, [&](int fd, const std::string&) {
        std::string text = "channel,polarity,index,time,U,Ua\n";
        char line[160];
        for (int ch = 0; ch < kChannelCount; ++ch)
            for (int pol = 0; pol < kPolarityCount; ++pol)
                for (int i = 0; i < o.storedBlocks[pol]; ++i) {
                    const int n = std::snprintf(line, sizeof line, "%d,%d,%d,%.17g,%.17g,%.17g\n", ch + 1, pol, i,
                                                i * data.params.plan.stepSeconds(), data.store[ch].u[pol][i],
                                                data.store[ch].ua[pol][i]);
                    text.append(line, static_cast<std::size_t>(n));
                    if (text.size() >= kPiece) {
                        if (!writeAll(fd, text)) return Outcome::failure("cannot write the samples");
                        text.clear();
                    }
                }
        return writeAll(fd, text) ? Outcome::success() : Outcome::failure("cannot write the samples");
    });
    if (!written) std::fprintf(stderr, "zmeter-cli measure: %s\n", written.error().c_str());
    return written.ok();
}

MeasurementInputs measurementInputs(const MeasureOptions& o, const RunParameters& p) {
    MeasurementInputs inputs;
    inputs.current = p.current;
    inputs.measuringTime = p.time;
    inputs.timeStep = p.step;
    inputs.polarityCheck = o.heaterSeconds.has_value();
    inputs.polarityCheckPeriod = o.heaterSeconds.value_or(0);
    return inputs;
}

// Until the run has ended: asks the worker to cancel once a signal came.
// The request is made again should the worker have written a state over
// it. Also ends when the worker's loop ended without a final state.
void watchRun(ProgressView& progress, RunPresenter& presenter, UiThread& ui, const MeasurementWorker& worker) {
    while (!progress.waitForEnd(kWatchPeriod) && !worker.finished()) {
        if (interruptSignal() == 0) continue;
        ui.invokeAndWait([&] {
            const RunCommand command = presenter.runCommand();
            if (!isFinal(command) && command != RunCommand::Cancel) presenter.requestCancel();
        });
    }
}

}  // namespace

std::optional<RunOutcome> performRun(const MeasureOptions& o, const RunParameters& parameters) {
    ScaledClock scaled(o.timeScale);
    Clock& clock = o.devices.simulate ? static_cast<Clock&>(scaled) : Clock::system();
    std::shared_ptr<device::ZMeterSimulator> sim;
    std::shared_ptr<device::SimulatedBackend> simulated;
    if (o.devices.simulate) {
        sim = makeSimulatedZMeter(o.simulatedFaults);
        simulated = std::make_shared<device::SimulatedBackend>(clock);
        simulated->attach(sim);
    }
    const auto backend = device::makeBackend(o.devices, simulated);

    ToolSettings tools;
    if (o.heaterSeconds) tools.activeTool = Tool::Heater;
    const NumberFormat nf = NumberFormat::invariant();
    RunPresenter presenter(nf, tools);
    ProgressView progress;
    presenter.addView(&progress);
    std::optional<InterruptsForMainThreadOnly> mainThreadOnly(std::in_place);
    UiThread ui;  // after the presenter: it is gone before the presenter is

    RunOutcome outcome;
    RunHooks hooks;
    hooks.polarityUpdate = [&](int pol, const WorkerData& w) {
        for (int ch = 0; ch < kChannelCount; ++ch) outcome.residual[ch][pol] = w.store[ch].fitResidual[pol];
    };
    presenter.setHooks(hooks);

    auto worker = std::make_unique<MeasurementWorker>(*backend, nf, presenter, ui, tools, clock);
    if (!worker->connected()) {
        std::fprintf(stderr, "%s\n", openFailureText(worker->openStatus()).c_str());
        return std::nullopt;
    }
    worker->resume();
    mainThreadOnly.reset();

    // A signal during the opening leaves the run unstarted.
    if (interruptSignal() == 0) {
        const MeasurementInputs inputs = measurementInputs(o, parameters);
        ui.invokeAndWait([&] {
            presenter.setInputs(inputs);
            presenter.startMeasure(o.resistanceOnly);
        });
        watchRun(progress, presenter, ui, *worker);
    }

    // Let the worker finish its turn and leave its loop; its data is then
    // ours to read. The stand-in UI thread keeps serving it meanwhile.
    worker->terminate();
    while (!worker->finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ui.invokeAndWait([&] {
        outcome.state = presenter.runCommand();
        outcome.status = presenter.statusText();
        outcome.ambient = progress.ambient();
        outcome.ambientCaption = presenter.tamLabel();
        outcome.identity = presenter.identityText();
        outcome.results = presenter.results();
        outcome.storedBlocks = {static_cast<int>(presenter.chart().series(TraceModel::kSamplesFirst).size()),
                                static_cast<int>(presenter.chart().series(TraceModel::kSamplesSecond).size())};
    });
    if (!o.dumpFile.empty()) outcome.dumpFailed = !dumpSamples(o.dumpFile, worker->data(), outcome);
    worker.reset();  // closes the link with "st"
    if (sim) outcome.simulateLogFailed = !reportSimulatedZMeter(*sim, o.simulateLog);
    outcome.interruptSignal = interruptSignal();
    return outcome;
}

}  // namespace zm::cli
