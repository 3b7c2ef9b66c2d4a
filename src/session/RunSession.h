#pragma once
// The run session: the state the program's windows share about the
// measurement run, in one place, with typed notifications. It holds the run
// presenter (the worker reports into it, the run command lives there), the
// tool settings the worker reads, and the flags other windows set: the
// cooler mode, whether an instrument is connected and whether a set-point
// run is active. Whether the thermostat is in use belongs to the thermostat
// side: the session asks it each time and keeps no copy.
//
// Windows observe it (RunSessionObserver) and act on it through its
// requests; no window relays between two others. Everything here runs on the
// user-interface thread, as the presenter's calls do.
#include <functional>
#include <vector>

#include "common/NumberFormat.h"
#include "engine/ToolSettings.h"
#include "session/RunPresenter.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/CoolerMode.h"
#include "vocabulary/RunCommand.h"
#include "vocabulary/Tool.h"

namespace zm {

// What a window may follow; every notification has a default that ignores
// it. The session's state already holds the new value when one runs.
class RunSessionObserver {
public:
    virtual ~RunSessionObserver() = default;
    // A Measure press started a run; the worker takes it at its next turn.
    virtual void runStarted() {}
    // The worker reported a final state: the run is over.
    virtual void runEnded(RunCommand /*state*/) {}
    // A polarity's results were copied into the channel results.
    virtual void resultsChanged(int /*polarity*/) {}
    // A new ambient temperature from the instrument, in degrees Celsius.
    virtual void ambientChanged(double /*celsius*/) {}
    virtual void toolChanged(Tool /*tool*/) {}
    virtual void coolerModeChanged(CoolerMode /*mode*/) {}
    virtual void deviceConnectedChanged(bool /*connected*/) {}
    virtual void thermostatInUseChanged(bool /*inUse*/) {}
    virtual void setPointRunActiveChanged(bool /*active*/) {}
    // The measurement under way is one of a set-point run, made at this
    // set point (degrees Celsius).
    virtual void setPointMeasurementStarted(double /*setPoint*/) {}
    // A confirmed cancel while a set-point run was active: the run's owner
    // ends it, and with it clears the active flag.
    virtual void setPointRunCancelled() {}
    // Another window asked for the Measure action (start, or cancel after
    // the question): the window with the Measure button performs it.
    virtual void measureActionRequested() {}
    // The worker passed the place where the history takes a run's results
    // (taken or not): for a completed run, its last report.
    virtual void historyStepPassed() {}
    // A channel measured in both polarities went into the history, in a
    // block taken at this reference temperature.
    virtual void channelAddedToHistory(int /*channel*/, const ChannelResult& /*result*/, double /*referenceC*/) {}
};

// A window that takes the Measure press before the ordinary Measure action
// while the fan tool is active (the set-point run). True: it handled it.
class MeasurePressRoute {
public:
    virtual ~MeasurePressRoute() = default;
    virtual bool takeMeasurePress() = 0;
};

class RunSession final : private RunView {
public:
    explicit RunSession(const NumberFormat& nf);
    ~RunSession() override;
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    void addObserver(RunSessionObserver* observer);
    void removeObserver(RunSessionObserver* observer);

    // The worker's side: the presenter it reports into and the tool values
    // it reads on its own thread.
    RunPresenter& presenter() { return presenter_; }
    const RunPresenter& presenter() const { return presenter_; }
    const ToolSettings& tools() const { return tools_; }
    // The main window's own reactions to the worker's reports (corrections,
    // limits, history). The ambient and the history step are the
    // session's: they reach the observers.
    void setRunHooks(RunHooks hooks);

    // The run.
    // From a Measure press until the worker reports a final state.
    bool runInProgress() const { return presenter_.measurementInProgress(); }
    RunCommand runCommand() const { return presenter_.runCommand(); }
    const ChannelResults& results() const { return presenter_.results(); }
    double ambient() const { return presenter_.ambient(); }
    // Neither a run is taking results nor the grid locked by a run: a
    // request such as the auxiliary output would not replace the worker's
    // own state.
    bool idle() const { return !presenter_.resultsInProgress() && !presenter_.measurementInProgress(); }
    void startMeasure(const MeasurementInputs& inputs, bool resistanceMode);
    // A confirmed Cancel Measure: a set-point run ends with it (its owner
    // hears setPointRunCancelled and clears the active flag).
    void requestCancel();
    void requestMeasureAction();
    // The history took a complete channel into a block: observers hear of it.
    void announceHistoryChannel(int channel, const ChannelResult& result, double referenceC);

    // The instrument.
    bool deviceConnected() const { return deviceConnected_; }
    void deviceScanStarted();
    // Sets the connected flag; a tool chosen while the scan ran reaches the
    // instrument now.
    void deviceScanFinished(bool found);

    // The additional tool: written for the worker, and the auxiliary output
    // switched at once when an instrument is connected and the run is idle
    // (otherwise the worker switches it at its next run).
    Tool activeTool() const { return tools_.tool(); }
    void selectTool(Tool tool);
    // The fan's stabilisation wait, in seconds: asked of its owner (the tool
    // properties) as each run starts and kept for the worker for that run.
    void setFanSecondsSource(std::function<int()> source);

    CoolerMode coolerMode() const { return coolerMode_; }
    void setCoolerMode(CoolerMode mode);

    // Asked of the thermostat side each time: its ready state and the
    // Properties window's tick, never a copy that could be stale. Without a
    // source the thermostat is not in use.
    bool thermostatInUse() const { return thermostatInUse_(); }
    void setThermostatInUseSource(std::function<bool()> source);
    // The source's value may have changed: observers hear of it if it did.
    void thermostatInUseMayHaveChanged();
    bool setPointRunActive() const { return setPointRunActive_; }
    // Written by the set-point run's owner only, as its run starts and ends.
    void setSetPointRunActive(bool active);
    // The set-point run started its measurement at `setPoint`: observers
    // hear of it.
    void announceSetPointMeasurement(double setPoint);

    // The Measure press: with the fan tool the route (if any) takes it
    // first. True when the route handled it.
    void setMeasurePressRoute(MeasurePressRoute* route) { route_ = route; }
    bool routeMeasurePress();

private:
    void resultsChanged(int polarity) override;
    void runEnded(RunCommand state) override;
    template <typename Notify>
    void notify(Notify notify) {
        // A copy: an observer may remove itself while being notified.
        const std::vector<RunSessionObserver*> observers = observers_;
        for (RunSessionObserver* observer : observers) notify(*observer);
    }

    ToolSettings tools_;
    RunPresenter presenter_;
    std::vector<RunSessionObserver*> observers_;
    MeasurePressRoute* route_ = nullptr;
    bool deviceConnected_ = false;
    // The fan output the scan's start-up exchange set.
    bool fanOutputAtScan_ = false;
    CoolerMode coolerMode_ = CoolerMode::SingleStage;
    std::function<bool()> thermostatInUse_ = [] { return false; };
    std::function<int()> fanSeconds_ = [] { return ToolSettings::kDefaultFanStabilisationSec; };
    // What the observers last heard, only to tell them of changes.
    bool thermostatInUseAnnounced_ = false;
    bool setPointRunActive_ = false;
};

}  // namespace zm
