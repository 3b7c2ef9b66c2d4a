#include "session/RunSession.h"

#include <algorithm>
#include <utility>

namespace zm {

RunSession::RunSession(const NumberFormat& nf) : presenter_(nf, tools_) {
    presenter_.addView(this);
    setRunHooks({});
}

RunSession::~RunSession() { presenter_.removeView(this); }

void RunSession::addObserver(RunSessionObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void RunSession::removeObserver(RunSessionObserver* observer) { std::erase(observers_, observer); }

void RunSession::setRunHooks(RunHooks hooks) {
    hooks.ambientUpdated = [this, own = std::move(hooks.ambientUpdated)](double ambient) {
        const Outcome shown = own ? own(ambient) : Outcome::success();
        notify([ambient](RunSessionObserver& o) { o.ambientChanged(ambient); });
        return shown;
    };
    hooks.historyStepPassed = [this, own = std::move(hooks.historyStepPassed)] {
        if (own) own();
        notify([](RunSessionObserver& o) { o.historyStepPassed(); });
    };
    presenter_.setHooks(std::move(hooks));
}

void RunSession::setFanSecondsSource(std::function<int()> source) {
    fanSeconds_ = source ? std::move(source) : [] { return ToolSettings::kDefaultFanStabilisationSec; };
}

void RunSession::startMeasure(const MeasurementInputs& inputs, bool resistanceMode) {
    // The worker waits the fan's time as the Properties command left it.
    tools_.fanStabilisationSec = fanSeconds_();
    presenter_.setInputs(inputs);
    presenter_.startMeasure(resistanceMode);
    notify([](RunSessionObserver& o) { o.runStarted(); });
}

void RunSession::requestCancel() {
    if (setPointRunActive_) notify([](RunSessionObserver& o) { o.setPointRunCancelled(); });
    presenter_.requestCancel();
}

void RunSession::requestMeasureAction() {
    notify([](RunSessionObserver& o) { o.measureActionRequested(); });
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

bool RunSession::routeMeasurePress() { return activeTool() == Tool::Fan && route_ && route_->takeMeasurePress(); }

void RunSession::resultsChanged(int polarity) {
    notify([polarity](RunSessionObserver& o) { o.resultsChanged(polarity); });
}

void RunSession::announceSetPointMeasurement(double setPoint) {
    notify([setPoint](RunSessionObserver& o) { o.setPointMeasurementStarted(setPoint); });
}

void RunSession::runEnded(RunCommand state) {
    notify([state](RunSessionObserver& o) { o.runEnded(state); });
}

}  // namespace zm
