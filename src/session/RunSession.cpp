#include "session/RunSession.h"

#include <algorithm>
#include <utility>

namespace zm {

RunSession::RunSession(const NumberFormat& nf) : presenter_(nf, tools_) {}

RunSession::~RunSession() = default;

// The run's own reports go straight from the presenter to the observers;
// the session adds its news to the same list.
void RunSession::addObserver(RunSessionObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
    presenter_.addView(observer);
}

void RunSession::removeObserver(RunSessionObserver* observer) {
    std::erase(observers_, observer);
    presenter_.removeView(observer);
}

void RunSession::setFanSecondsSource(std::function<int()> source) {
    fanSeconds_ = source ? std::move(source) : [] { return ToolSettings::kDefaultFanStabilisationSec; };
}

void RunSession::setMeasurementSource(std::function<MeasurementRequest()> source) {
    measurementSource_ = source ? std::move(source) : [] { return MeasurementRequest{}; };
}

Outcome RunSession::refuse(std::string why) {
    notify([&why](RunSessionObserver& o) { o.measurementRefused(why); });
    return Outcome::failure(std::move(why));
}

Outcome RunSession::startMeasurement() {
    if (runInProgress()) return refuse("A measurement is in progress.");
    // Without the worker nothing would ever end the run.
    if (!deviceConnected_) return refuse("No instrument is connected.");
    const MeasurementRequest request = measurementSource_();
    const int stepMs = request.inputs.timeStep;
    const MinimumMeasuringTime minimum = minimumMeasuringTime(stepMs);
    // Resistance Mode measures no transient, so any time will do.
    if (!request.resistanceMode && request.inputs.measuringTime < minimum.seconds)
        return refuse("The measuring time is too short to analyse: the fit needs at least " +
                      std::to_string(minimum.samples) + " samples, " + std::to_string(minimum.seconds) +
                      " s at a time step of " + std::to_string(stepMs) + " ms.");
    // The worker waits the fan's time as the Properties command left it.
    tools_.fanStabilisationSec = fanSeconds_();
    presenter_.setInputs(request.inputs);
    presenter_.startMeasure(request.resistanceMode);
    notify([](RunSessionObserver& o) { o.runStarted(); });
    return Outcome::success();
}

void RunSession::pressMeasure(const std::function<bool()>& confirmCancel) {
    if (activeTool() == Tool::Fan && setPointRunStart_ && setPointRunStart_->startFromMeasure()) return;
    // A refusal was told to the observers.
    if (!runInProgress()) (void)startMeasurement();
    else if (confirmCancel()) requestCancel();
}

void RunSession::requestCancel() {
    if (setPointRunActive_) notify([](RunSessionObserver& o) { o.setPointRunCancelled(); });
    presenter_.requestCancel();
}

void RunSession::announceHistoryChannel(int channel, const ChannelResult& result, double referenceC) {
    notify([&](RunSessionObserver& o) { o.channelAddedToHistory(channel, result, referenceC); });
}

void RunSession::deviceScanStarted() { fanOutputAtScan_ = tools_.fanActive(); }

void RunSession::deviceScanFinished(bool found) {
    if (found != deviceConnected_) {
        deviceConnected_ = found;
        notify([found](RunSessionObserver& o) { o.deviceConnectedChanged(found); });
    }
    // A tool chosen while the scan ran could not reach the worker yet.
    if (found && tools_.fanActive() != fanOutputAtScan_ && idle()) presenter_.requestAuxiliaryOutput(tools_.fanActive());
}

void RunSession::selectTool(Tool tool) {
    tools_.activeTool = tool;
    notify([tool](RunSessionObserver& o) { o.toolChanged(tool); });
    // Without a worker the request would wait for the next device scan; in
    // a run it would replace the worker's own state. The worker switches the
    // output for the tool in force at its next run in both cases.
    if (deviceConnected_ && idle()) presenter_.requestAuxiliaryOutput(tool == Tool::Fan);
}

void RunSession::setCoolerMode(CoolerMode mode) {
    if (mode == coolerMode_) return;
    coolerMode_ = mode;
    notify([mode](RunSessionObserver& o) { o.coolerModeChanged(mode); });
}

void RunSession::setThermostatInUseSource(std::function<bool()> source) {
    thermostatInUse_ = source ? std::move(source) : [] { return false; };
    thermostatInUseMayHaveChanged();
}

void RunSession::thermostatInUseMayHaveChanged() {
    const bool inUse = thermostatInUse();
    if (inUse == thermostatInUseAnnounced_) return;
    thermostatInUseAnnounced_ = inUse;
    notify([inUse](RunSessionObserver& o) { o.thermostatInUseChanged(inUse); });
}

void RunSession::setSetPointRunActive(bool active) {
    if (active == setPointRunActive_) return;
    setPointRunActive_ = active;
    notify([active](RunSessionObserver& o) { o.setPointRunActiveChanged(active); });
}

void RunSession::announceSetPointMeasurement(double setPoint) {
    notify([setPoint](RunSessionObserver& o) { o.setPointMeasurementStarted(setPoint); });
}

}  // namespace zm
