// The main window's side of the worker's calls: run command, flags,
// status texts, ambient, resistances and results. The chart calls are in
// RunPresenterChart.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/RunStatusText.h"
#include "session/RunPresenter.h"

namespace zm {

// The minimum is the time needed to take kOhmicSamples samples at the given step, as SamplePlan
// computes it.
MinimumMeasuringTime minimumMeasuringTime(int timeStepMs) {
    MinimumMeasuringTime minimum;
    minimum.samples = kOhmicSamples;
    minimum.seconds = SamplePlan{.stepMs = timeStepMs}.secondsForSamples(minimum.samples);
    return minimum;
}

RunPresenter::RunPresenter(const NumberFormat& nf, const ToolSettings& tools) : nf_(nf), tools_(tools) {}

// Clears the chart and every channel's results, notifying the views at each stage. The worker's
// command is written last, after all of that is done.
void RunPresenter::startMeasure(bool resistanceMode) {
    const SamplePlan plan = inputs_.samplePlan();
    // The chart is sized for the first polarity's samples, capped at kMaxSamples.
    chart_.clear(static_cast<std::size_t>(std::min(plan.firstPolaritySamples(), kMaxSamples)));
    chart_.setBottomMaximum(plan.stepsInMeasuringTime());
    notify([](RunView& v) { v.chartCleared(); });

    for (int ch = 0; ch < kChannelCount; ++ch) {
        results_[ch].present = false;
        results_[ch].valid = {false, false};
        errorMarks_[ch] = false;
        resistanceCells_[ch].clear();
    }
    notify([](RunView& v) { v.resistancesChanged(); });
    measurementInProgress_ = true;
    notify([](RunView& v) { v.measureControlsChanged(); });
    runCommand_ = resistanceMode ? RunCommand::ResistanceOnly : RunCommand::Measure;
}

// Refused while results are being computed and for a channel out of range. When results exist, the
// worker is asked to redraw them for the new channel.
bool RunPresenter::selectChannel(int channel) {
    if (resultsInProgress_ || channel < 0 || channel >= kChannelCount) return false;
    selectedChannel_ = channel;
    if (resultsAvailable_) runCommand_ = RunCommand::Redraw;
    return true;
}

std::string RunPresenter::statusTextFor(const WorkerData& worker) const {
    // Elapsed heater time is shown only while sampling with the heater on; every other state shows
    // its fixed text.
    if (worker.state != RunCommand::Sampling || !worker.heaterOn) return fixedStatusText(worker.state);
    const int ch = worker.params.selectedChannel;
    // A selected channel beyond the series counts as 0 samples. For example, 500 samples at 0.01 s
    // per step give 5 s.
    const auto count = ch < static_cast<int>(worker.heaterOnSeries.size()) ? worker.heaterOnSeries[ch].count() : 0;
    const double seconds = static_cast<double>(count) * worker.params.plan.stepSeconds();
    return "Heater is on: " + formatFixed(seconds, 3, 2, nf_) + " [sec]";
}

void RunPresenter::showStatus(const std::string& text) {
    // Unchanged text is skipped, so the views are not notified on every worker turn.
    if (text == statusText_) return;
    statusText_ = text;
    notify([&](RunView& v) { v.statusTextChanged(statusText_); });
}

// The previous state is kept before the worker takes the requested command as its new state.
void RunPresenter::syncReadCommand(WorkerData& worker) {
    worker.previousState = worker.state;
    worker.state = runCommand_;
    showStatus(statusTextFor(worker));
}

void RunPresenter::syncTakeParameters(WorkerData& worker) {
    auto& p = worker.params;
    p.current = static_cast<int>(inputs_.current);
    p.plan = inputs_.samplePlan();
    p.plan.stepMs = p.plan.step();  // the edit never goes below the default
    p.selectedChannel = selectedChannel_;
    p.polarityCheck = inputs_.polarityCheck;
    // From here on selectChannel refuses, until syncRunFlags clears this flag.
    resultsInProgress_ = true;
}

void RunPresenter::syncStateChanged(WorkerData& worker) {
    // A request written during this report (by a hook or a view, e.g. the
    // set-point run starting the next measurement) is not overwritten by
    // the state: the worker reads it at its next turn.
    RunCommand before = runCommand_.load();
    showStatus(statusTextFor(worker));
    // The hand-over runs hooks between the read above and the exchange below, so a request they
    // write makes the exchange fail and that request survives.
    if (isFinal(worker.state)) endOfRunHandOver(worker);
    runCommand_.compare_exchange_strong(before, worker.state);
    // runEnded comes after the exchange, so views see the command already settled.
    if (isFinal(worker.state)) notify([&](RunView& v) { v.runEnded(worker.state); });
}

void RunPresenter::endOfRunHandOver(WorkerData& worker) {
    measurementInProgress_ = false;
    notify([](RunView& v) { v.measureControlsChanged(); });
    // A redraw ending hands over no limits.
    if (runCommand_ == RunCommand::Redraw) return;
    // With the fan tool no limits are judged; a set-point run sees the end
    // of its measurement by itself, as the measurement no longer in progress.
    if (!tools_.fanActive() && hooks_.limitsHandOver && worker.indicators) hooks_.limitsHandOver(*worker.indicators);
}

void RunPresenter::syncRunFlags(WorkerData& worker) {
    resultsInProgress_ = false;
    // dataValid decides whether a later selectChannel asks the worker for a redraw.
    resultsAvailable_ = worker.dataValid;
    notify([](RunView& v) { v.runFlagsChanged(); });
}

void RunPresenter::syncShowIdentity(WorkerData& worker) {
    identityText_ = worker.identity;
    notify([&](RunView& v) { v.identityChanged(identityText_); });
}

void RunPresenter::syncShowAmbient(WorkerData& worker) {
    ambient_ = worker.ambient;
    tamLabel_ = kAmbientPrefix + formatGeneral(ambient_, nf_);
    notify([&](RunView& v) { v.ambientChanged(ambient_); });
}

void RunPresenter::syncShowResistances(WorkerData& worker) {
    // A reference into the worker's parameters, so a new selection goes back to the worker as
    // well.
    int& selected = worker.params.selectedChannel;
    bool anyPresent = false;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& channel = worker.store[ch];
        results_[ch].resistance = channel.resistance;
        results_[ch].present = channel.present;
        if (!channel.present) {
            errorMarks_[ch] = true;  // its resistance cell stays as it is
            continue;
        }
        anyPresent = true;
        errorMarks_[ch] = false;
        // If the selected channel is absent, the selection moves to the first present channel. For
        // example, with channel 2 selected but absent and channel 1 present, channel 1 is
        // selected.
        if (!worker.store[selected].present) selected = ch;
        resistanceCells_[ch] = hooks_.resistanceText ? hooks_.resistanceText(ch, channel.resistance)
                                                     : formatFixed(channel.resistance, 4, 3, nf_);
    }
    // Set when no channel is present.
    worker.noChannel = !anyPresent;
    selectedChannel_ = selected;
    notify([](RunView& v) { v.resistancesChanged(); });
}

void RunPresenter::syncShowResults(WorkerData& worker) {
    // pol indexes the per-polarity arrays, so each report replaces only its own polarity's slot.
    const int pol = worker.polarity;
    // Polarity is judged only with the check on, on polarity 0, and when both series cover every
    // channel.
    const bool judgePolarity = worker.params.polarityCheck && pol == 0 &&
                             worker.heaterOnSeries.size() == kChannelCount &&
                             worker.preHeaterSeries.size() == kChannelCount;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& channel = worker.store[ch];
        auto& result = results_[ch];
        result.resistance = channel.resistance;
        result.present = channel.present;
        result.valid[pol] = channel.valid[pol];
        result.amplitude[pol] = channel.amplitude[pol];
        result.ohmicVoltage[pol] = channel.ohmicVoltage[pol];
        result.timeConstant[pol] = channel.timeConstant[pol];
        if (!channel.valid[pol]) {
            errorMarks_[ch] = true;
            continue;
        }
        errorMarks_[ch] = false;
        // An empty series has no mean (NaN), which never passes.
        if (judgePolarity)
            result.polarityCorrect = worker.heaterOnSeries[ch].mean() > worker.preHeaterSeries[ch].mean();
    }
    polarity_ = pol;
    if (hooks_.polarityUpdate) hooks_.polarityUpdate(pol, worker);
    notify([&](RunView& v) { v.resultsChanged(pol); });
}

void RunPresenter::syncCountdown(WorkerData& worker) {
    countdownMs_ = worker.remainingWaitMs;
    // 0 ms gives an empty text. Otherwise the time is rounded to whole seconds, half away from
    // zero: 2500 ms gives "Waiting for 3 sec".
    const std::string text =
        worker.remainingWaitMs == 0
            ? std::string()
            : "Waiting for " + std::to_string(std::lround(worker.remainingWaitMs / 1000.0)) + " sec";
    if (text == countdownText_) return;
    countdownText_ = text;
    notify([&](RunView& v) { v.countdownChanged(countdownText_); });
}

// The largest first-polarity time constant among present, valid channels, times
// kWaitTimeConstants. It is 0 when no channel qualifies.
double RunPresenter::expectedWaitSeconds() const {
    double largest = 0.0;
    for (const ChannelResult& r : results_)
        if (r.present && r.valid[0]) largest = std::max(largest, r.timeConstant[0]);
    return kWaitTimeConstants * largest;
}

void RunPresenter::syncHistoryHook(WorkerData& worker) {
    // A run goes into the history only with auto-add on and a hook set. The log hook gets the
    // worker's trace text whether or not a run was added.
    if (autoAddHistory_ && hooks_.addToHistory) hooks_.addToHistory();
    if (hooks_.diagnosticLog) hooks_.diagnosticLog(worker.traceText);
    notify([](RunView& v) { v.historyStepPassed(); });
}

}  // namespace zm
