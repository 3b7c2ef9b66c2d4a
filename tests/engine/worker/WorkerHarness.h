#pragma once
// A worker on a scripted instrument, its presenter served by a stand-in
// user-interface thread, and a view that records what the widgets would
// show. The clock moves only when the worker sleeps, so waits of seconds
// take no real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedInstrument.h"
#include "session/RunPresenter.h"
#include "engine/MeasurementWorker.h"
#include "engine/UiThread.h"

namespace zm::test {

class RunRecorder final : public RunView {
public:
    void statusTextChanged(const std::string& text) override {
        statuses.push_back(text);
        if (onStatus) onStatus(text);
    }
    void countdownChanged(const std::string& text) override {
        countdowns.push_back(text);
        if (onCountdown) onCountdown(text);
    }
    void resultsChanged(int polarity) override {
        if (onResults) onResults(polarity);
    }
    void ambientChanged(double celsius) override { ambients.push_back(celsius); }
    void pointsAppended(int series, std::size_t, std::size_t) override {
        if (onPoints) onPoints(series);
    }
    void runEnded(RunCommand state) override {
        if (onRunEnded) onRunEnded(state);
    }
    // Written on the user-interface thread only; read them there too.
    std::vector<std::string> statuses;
    std::vector<std::string> countdowns;
    std::vector<double> ambients;
    std::function<void(int series)> onPoints;
    std::function<void(const std::string&)> onCountdown;
    std::function<void(const std::string&)> onStatus;
    std::function<void(int)> onResults;
    std::function<void(RunCommand)> onRunEnded;

};

// Passes the worker's calls on to the presenter and notes when a run has
// settled: its final state was reported and the worker has started its
// next turn, so every command and hook of the ending turn has happened.
class SettlingReports final : public WorkerReports {
public:
    explicit SettlingReports(WorkerReports& target) : target_(target) {}

    // Waits for settled run number `count` (1-based) and returns its final
    // state. The limit only guards against a hung worker.
    RunCommand waitForEnd(std::size_t count) {
        std::unique_lock lock(mutex_);
        const bool arrived =
            changed_.wait_for(lock, std::chrono::seconds(120), [&] { return settled_.size() >= count; });
        return arrived ? settled_[count - 1] : RunCommand{9999};
    }
    std::size_t endCount() {
        std::lock_guard lock(mutex_);
        return settled_.size();
    }

    // The presenter's direct view of the run command is passed on only when
    // asked for: with it the worker leaves out idle turns' syncReadCommand,
    // and a settled run is then no longer seen by waitForEnd.
    std::atomic<bool> forwardPeek{false};
    std::atomic<int> readCommandCalls{0};
    std::atomic<int> countdownCalls{0};
    std::optional<RunCommand> peekRunCommand() const override {
        return forwardPeek ? target_.peekRunCommand() : std::nullopt;
    }

    void syncReadCommand(WorkerData& w) override {
        ++readCommandCalls;
        {
            std::lock_guard lock(mutex_);
            if (ending_) {
                settled_.push_back(*ending_);
                ending_.reset();
                changed_.notify_all();
            }
        }
        target_.syncReadCommand(w);
    }
    void syncStateChanged(WorkerData& w) override {
        target_.syncStateChanged(w);
        std::lock_guard lock(mutex_);
        if (isFinal(w.state)) ending_ = w.state;
    }
    void syncTakeParameters(WorkerData& w) override { target_.syncTakeParameters(w); }
    void syncRunFlags(WorkerData& w) override { target_.syncRunFlags(w); }
    void syncShowIdentity(WorkerData& w) override { target_.syncShowIdentity(w); }
    void syncShowAmbient(WorkerData& w) override { target_.syncShowAmbient(w); }
    void syncShowResistances(WorkerData& w) override { target_.syncShowResistances(w); }
    void syncPlotSample(WorkerData& w) override { target_.syncPlotSample(w); }
    void syncShowResults(WorkerData& w) override { target_.syncShowResults(w); }
    void syncPlotFit(WorkerData& w) override { target_.syncPlotFit(w); }
    void syncRedrawTraces(WorkerData& w) override { target_.syncRedrawTraces(w); }
    void syncCountdown(WorkerData& w) override {
        ++countdownCalls;
        target_.syncCountdown(w);
    }
    void syncHistoryHook(WorkerData& w) override { target_.syncHistoryHook(w); }

private:
    WorkerReports& target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<RunCommand> ending_;
    std::vector<RunCommand> settled_;
};

class WorkerHarness {
public:
    WorkerHarness() { presenter.addView(&view); }
    ~WorkerHarness() { worker.reset(); }  // before the presenter and the UI thread go

    // Creates the worker on the scripted instrument and resumes it.
    void start() {
        auto port = std::make_unique<ScriptedInstrument>(clock);
        instrument = port.get();
        if (configure) configure(*instrument);
        worker = std::make_unique<MeasurementWorker>(std::move(port), reports, ui, tools, clock);
        worker->resume();
    }

    // Runs on the user-interface thread and waits.
    template <typename F>
    void onUi(F f) {
        ui.invokeAndWait(f);
    }
    RunCommand runCommand() {
        RunCommand command = RunCommand::Idle;
        onUi([&] { command = presenter.runCommand(); });
        return command;
    }
    // Polls until the condition holds; the limit only guards against a hang.
    template <typename Condition>
    static bool eventually(Condition condition) {
        for (int i = 0; i < 20000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // Waits, on the test thread, until the worker has left its loop.
    bool waitUntilFinished() {
        return eventually([&] { return worker->finished(); });
    }

    // Presses Measure and waits for the run's final state.
    RunCommand measure(const MeasurementInputs& inputs, bool resistanceMode = false) {
        const std::size_t before = reports.endCount();
        onUi([&] {
            presenter.setInputs(inputs);
            presenter.startMeasure(resistanceMode);
        });
        return reports.waitForEnd(before + 1);
    }
    // Writes a request into the run command and waits for the next final
    // state the worker reports.
    RunCommand request(RunCommand command) {
        const std::size_t before = reports.endCount();
        onUi([&] {
            if (command == RunCommand::Redraw) presenter.selectChannel(presenter.selectedChannel());
            else if (command == RunCommand::AuxiliaryOn || command == RunCommand::AuxiliaryOff)
                presenter.requestAuxiliaryOutput(command == RunCommand::AuxiliaryOn);
        });
        return reports.waitForEnd(before + 1);
    }

    ManualClock clock;
    ToolSettings tools;
    RunRecorder view;
    RunPresenter presenter{NumberFormat::invariant(), tools};
    SettlingReports reports{presenter};
    UiThread ui;
    std::function<void(ScriptedInstrument&)> configure;
    ScriptedInstrument* instrument = nullptr;
    std::unique_ptr<MeasurementWorker> worker;
};

}  // namespace zm::test
