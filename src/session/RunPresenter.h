#pragma once
// The main window's side of the measurement run: the run command, the run
// flags, the ten ChannelResult records, error marks, the selected channel,
// the ambient, identity, status and countdown texts, the Measure caption
// and the trace chart's data. The worker's marshalled calls land here (on
// the user-interface thread). Whoever follows the run hears of it through
// RunView, each event once; RunHooks are the few things the host does
// inside a report while the worker waits for it (corrections, limits,
// history) and are no notifications.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/SamplePlan.h"
#include "engine/ToolSettings.h"
#include "engine/TraceModel.h"
#include "engine/TransientAnalysis.h"
#include "engine/WorkerReports.h"

namespace zm {

// The measurement edits and tool options of the main window.
struct MeasurementInputs {
    double current = 1.0;        // mA
    int measuringTime = 0;       // s
    int timeStep = SamplePlan::kDefaultStepMs;  // ms
    bool polarityCheck = false;  // the heater is the additional tool
    int polarityCheckPeriod = 8; // s

    // The samples these edits ask for; the heater counts only when it is
    // the additional tool.
    SamplePlan samplePlan() const {
        return {.measuringTimeS = measuringTime, .stepMs = timeStep, .heaterPeriodS = polarityCheck ? polarityCheckPeriod : 0};
    }
};

// The shortest measuring time whose polarity holds the samples the fit
// needs (N + 1 samples of N = measuring time x 1000 / time step).
struct MinimumMeasuringTime {
    int samples = 0;  // samples the fit needs
    int seconds = 0;  // whole seconds that give them at the time step
};
MinimumMeasuringTime minimumMeasuringTime(int timeStepMs);

struct RunHooks {
    // Text of grid column 1 for a present channel; the default writes the
    // resistance as measured, in fixed(4, 3).
    std::function<std::string(int channel, double resistance)> resistanceText = {};
    // A polarity's results were copied into the ChannelResults: compute and
    // show Z and dTmax (corrections).
    std::function<void(int polarity, const WorkerData& worker)> polarityUpdate = {};
    // End of a run with any tool but the fan: judge the limits and send the
    // mask with `indicators` (the worker waits meanwhile).
    std::function<void(IndicatorSender& indicators)> limitsHandOver = {};
    // "Auto Add to History" is checked and the worker reached a hook place.
    std::function<void()> addToHistory = {};
    // The worker's trace of a hook place.
    std::function<void(const std::string& text)> diagnosticLog = {};
};

// What the run reports, each once, on the user-interface thread; the
// presenter's state already holds the new values when one runs.
class RunView {
public:
    virtual ~RunView() = default;
    virtual void statusTextChanged(const std::string&) {}
    virtual void countdownChanged(const std::string&) {}
    virtual void identityChanged(const std::string&) {}
    // A new ambient temperature from the instrument, in degrees Celsius;
    // tamLabel() shows it.
    virtual void ambientChanged(double /*celsius*/) {}
    virtual void resistancesChanged() {}
    // A polarity's results were copied into the channel results (after the
    // polarityUpdate hook computed their corrections).
    virtual void resultsChanged(int /*polarity*/) {}
    virtual void runFlagsChanged() {}
    virtual void chartCleared() {}
    virtual void pointsAppended(int /*series*/, std::size_t /*first*/, std::size_t /*count*/) {}
    virtual void measureControlsChanged() {}  // caption and grid enabled
    // The worker reported a final state: the run is over.
    virtual void runEnded(RunCommand /*state*/) {}
    // The worker passed the place where the history takes a run's results
    // (taken or not): for a completed run, its last report.
    virtual void historyStepPassed() {}
};

class RunPresenter final : public WorkerReports {
public:
    static constexpr const char* kMeasureCaption = "Measure";
    static constexpr const char* kCancelCaption = "Cancel Measure";
    static constexpr const char* kAmbientPrefix = "Ambient T [\xC2\xB0" "C] = ";
    // Shown after the prefix until the first ambient reading arrives.
    static constexpr const char* kNoAmbient = "\xE2\x80\x94";

    RunPresenter(const NumberFormat& nf, const ToolSettings& tools);

    // Set-up, on the user-interface thread.
    void setInputs(const MeasurementInputs& inputs) { inputs_ = inputs; }
    const MeasurementInputs& inputs() const { return inputs_; }
    void setAutoAddHistory(bool on) { autoAddHistory_ = on; }
    void setHooks(RunHooks hooks) { hooks_ = std::move(hooks); }
    // A view added twice is told once.
    void addView(RunView* view) {
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
    }
    void removeView(RunView* view) { std::erase(views_, view); }

    // Requests of the main window.
    void startMeasure(bool resistanceMode);
    void requestCancel() { runCommand_ = RunCommand::Cancel; }
    // A click on a channel row; false while results are in progress.
    bool selectChannel(int channel);
    void requestAuxiliaryOutput(bool on) { runCommand_ = on ? RunCommand::AuxiliaryOn : RunCommand::AuxiliaryOff; }

    // What the widgets show.
    RunCommand runCommand() const { return runCommand_; }
    std::optional<RunCommand> peekRunCommand() const override { return runCommand_.load(); }
    const ChannelResults& results() const { return results_; }
    ChannelResults& results() { return results_; }
    bool errorMark(int channel) const { return errorMarks_[channel]; }
    const std::string& resistanceCell(int channel) const { return resistanceCells_[channel]; }
    int selectedChannel() const { return selectedChannel_; }
    int polarity() const { return polarity_; }
    bool resultsInProgress() const { return resultsInProgress_; }
    bool resultsAvailable() const { return resultsAvailable_; }
    double ambient() const { return ambient_; }
    const std::string& tamLabel() const { return tamLabel_; }
    const std::string& identityText() const { return identityText_; }
    const std::string& statusText() const { return statusText_; }
    const std::string& countdownText() const { return countdownText_; }
    // The worker's remaining wait as last reported, in milliseconds.
    std::int64_t countdownMs() const { return countdownMs_; }
    // The wait between the polarities that the first polarity's results
    // call for: six times the largest time constant of its valid channels.
    double expectedWaitSeconds() const;
    // From a Measure press until the worker reports a final state; the
    // Measure button reads "Cancel Measure" and the grid is locked meanwhile.
    bool measurementInProgress() const { return measurementInProgress_; }
    std::string measureCaption() const { return measurementInProgress_ ? kCancelCaption : kMeasureCaption; }
    bool gridEnabled() const { return !measurementInProgress_; }
    const TraceModel& chart() const { return chart_; }

    // The worker's calls.
    void syncReadCommand(WorkerData& worker) override;
    void syncTakeParameters(WorkerData& worker) override;
    void syncStateChanged(WorkerData& worker) override;
    void syncRunFlags(WorkerData& worker) override;
    void syncShowIdentity(WorkerData& worker) override;
    void syncShowAmbient(WorkerData& worker) override;
    void syncShowResistances(WorkerData& worker) override;
    void syncPlotSample(WorkerData& worker) override;
    void syncShowResults(WorkerData& worker) override;
    void syncPlotFit(WorkerData& worker) override;
    void syncRedrawTraces(WorkerData& worker) override;
    void syncCountdown(WorkerData& worker) override;
    void syncHistoryHook(WorkerData& worker) override;

private:
    std::string statusTextFor(const WorkerData& worker) const;
    std::string timeLabel(int sampleIndex, int timeStep) const;
    void showStatus(const std::string& text);
    void endOfRunHandOver(WorkerData& worker);
    void appendFitCurve(const WorkerData& worker, int polarity);
    void appendSample(int series, double value, std::string label);
    template <typename Notify>
    void notify(Notify notify) {
        // A copy: a view may remove itself while being notified.
        const std::vector<RunView*> views = views_;
        for (RunView* view : views) notify(*view);
    }

    NumberFormat nf_;
    const ToolSettings& tools_;
    MeasurementInputs inputs_;
    bool autoAddHistory_ = false;
    RunHooks hooks_;
    std::vector<RunView*> views_;

    std::atomic<RunCommand> runCommand_{RunCommand::Idle};
    ChannelResults results_{};
    std::array<bool, kChannelCount> errorMarks_{};
    std::array<std::string, kChannelCount> resistanceCells_;
    int selectedChannel_ = 0;
    int polarity_ = 0;
    bool resultsInProgress_ = false;
    bool resultsAvailable_ = false;
    double ambient_ = 0.0;
    std::string tamLabel_ = std::string(kAmbientPrefix) + kNoAmbient;
    std::string identityText_;
    std::string statusText_;
    std::string countdownText_;
    std::int64_t countdownMs_ = 0;
    bool measurementInProgress_ = false;
    TraceModel chart_;
};

}  // namespace zm
