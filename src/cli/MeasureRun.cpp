#include "cli/MeasureRun.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "common/NumberFormat.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/RunPresenter.h"
#include "engine/USBThread.h"
#include "engine/UiThread.h"

namespace zm::cli {
namespace {

// Progress on stderr, and the end of the run for the main thread.
class ProgressView final : public RunView {
public:
    void statusTextChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void countdownChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void runEnded(int state) override {
        std::lock_guard lock(mutex_);
        state_ = state;
        ended_.notify_all();
    }
    int waitForEnd() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [&] { return state_.has_value(); });
        return *state_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<int> state_;
};

// Every stored sample: channel, polarity, index, time, U, Ua.
bool dumpSamples(const std::string& path, const WorkerData& data, const RunOutcome& o) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "channel,polarity,index,time,U,Ua\n");
    for (int ch = 0; ch < kChannelCount; ++ch)
        for (int pol = 0; pol < kPolarityCount; ++pol)
            for (int i = 0; i < o.storedBlocks[pol]; ++i)
                std::fprintf(f, "%d,%d,%d,%.17g,%.17g,%.17g\n", ch + 1, pol, i, i * data.params.timeStep / 1000.0,
                             data.store[ch].u[pol][i], data.store[ch].ua[pol][i]);
    return std::fclose(f) == 0;
}

std::shared_ptr<device::SimulatedBackend> makeSimulation(Clock& clock) {
    auto backend = std::make_shared<device::SimulatedBackend>(clock);
    auto sim = std::make_shared<device::ZMeterSimulator>();
    // A bench of modules with different time constants; channel 10 empty.
    for (int ch = 0; ch < 9; ++ch) sim->setModule(ch, {1.6 + 0.1 * ch, 2.4e-3 + 5e-5 * ch, 0.8 + 0.3 * ch});
    sim->setModule(9, {.connection = device::ZMeterSimulator::Connection::Open});
    backend->attach(sim);
    return backend;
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

}  // namespace

std::optional<RunOutcome> performRun(const MeasureOptions& o, const RunParameters& parameters) {
    ScaledClock scaled(o.timeScale);
    Clock& clock = o.devices.simulate ? static_cast<Clock&>(scaled) : Clock::system();
    const auto simulated = o.devices.simulate ? makeSimulation(clock) : nullptr;
    const auto backend = device::makeBackend(o.devices, simulated);

    ToolSettings tools;
    if (o.heaterSeconds) tools.activeTool = static_cast<int>(Tool::Heater);
    const NumberFormat nf = NumberFormat::invariant();
    RunPresenter presenter(nf, tools);
    ProgressView progress;
    presenter.addView(&progress);
    UiThread ui;  // after the presenter: it is gone before the presenter is

    RunOutcome outcome;
    RunHooks hooks;
    hooks.ambientUpdated = [&](double t) { outcome.ambient = t; };
    hooks.polarityUpdate = [&](int pol, const WorkerData& w) {
        for (int ch = 0; ch < kChannelCount; ++ch) outcome.residual[ch][pol] = w.store[ch].fitResidual[pol];
    };
    presenter.setHooks(hooks);

    auto worker = std::make_unique<TUSBThread>(*backend, nf, presenter, ui, tools, clock);
    if (!worker->connected()) {
        std::fprintf(stderr, "Not Found\n");
        return std::nullopt;
    }
    worker->Resume();

    const MeasurementInputs inputs = measurementInputs(o, parameters);
    ui.invokeAndWait([&] {
        presenter.setInputs(inputs);
        presenter.startMeasure(o.resistanceOnly);
    });
    progress.waitForEnd();

    // Let the worker finish its turn and leave its loop; its data is then
    // ours to read. The stand-in UI thread keeps serving it meanwhile.
    worker->Terminate();
    while (!worker->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ui.invokeAndWait([&] {
        outcome.state = presenter.runCommand();
        outcome.status = presenter.statusText();
        outcome.ambientCaption = presenter.tamLabel();
        outcome.results = presenter.results();
        outcome.storedBlocks = {static_cast<int>(presenter.chart().series(TraceModel::kSamplesFirst).size()),
                                static_cast<int>(presenter.chart().series(TraceModel::kSamplesSecond).size())};
    });
    if (!o.dumpFile.empty()) outcome.dumpFailed = !dumpSamples(o.dumpFile, worker->data(), outcome);
    return outcome;
}

}  // namespace zm::cli
