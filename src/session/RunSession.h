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
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "engine/ToolSettings.h"
#include "session/RunPresenter.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/CoolerMode.h"
#include "vocabulary/RunCommand.h"
#include "vocabulary/Tool.h"

namespace zm {

// What a window may follow: everything the run reports (RunView) and what
// the session itself announces, through this one interface. Every
// notification has a default that ignores it. The session's state already
// holds the new value when one runs.
class RunSessionObserver : public RunView {
public:
    // A measurement started; the worker takes it at its next turn.
    virtual void runStarted() {}
    // A measurement could not start, for this reason (for the operator).
    virtual void measurementRefused(const std::string& /*why*/) {}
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
    // A channel measured in both polarities went into the history, in a
    // block taken at this reference temperature.
    virtual void channelAddedToHistory(int /*channel*/, const ChannelResult& /*result*/, double /*referenceC*/) {}
};

// The set-point run's side of the Measure button: while the fan tool is
// active a press may start a set-point run instead of a measurement. True
// when it took the press (a run started, or the operator was asked about
// the thermostat's local mode); false leaves the ordinary Measure action.
class SetPointRunStart {
public:
    virtual ~SetPointRunStart() = default;
    virtual bool startFromMeasure() = 0;
};

// What a measurement starts with: the main window's edits and its mode.
struct MeasurementRequest {
    MeasurementInputs inputs;
    bool resistanceMode = false;
};

class RunSession final {
public:
    explicit RunSession(const NumberFormat& nf);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // An observer hears the run's reports and the session's own news; one
    // added twice is told once.
    void addObserver(RunSessionObserver* observer);
    void removeObserver(RunSessionObserver* observer);

    // The worker's side: the presenter it reports into and the tool values
    // it reads on its own thread.
    RunPresenter& presenter() { return presenter_; }
    const RunPresenter& presenter() const { return presenter_; }
    const ToolSettings& tools() const { return tools_; }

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
    // Where a measurement's inputs come from: the main window's edits,
    // read as each measurement starts.
    void setMeasurementSource(std::function<MeasurementRequest()> source);
    // Starts a measurement with what the source gives, and observers hear
    // runStarted. Refused, with the reason told to the observers too, while
    // one is in progress, without an instrument, and with a measuring time
    // too short for the fit (Resistance Mode fits nothing).
    Outcome startMeasurement();
    // The Measure button. With the fan tool the set-point run (if any) may
    // take the press; otherwise it starts a measurement, or during one cancels
    // it once `confirmCancel` says yes.
    void pressMeasure(const std::function<bool()>& confirmCancel);
    // A confirmed Cancel Measure: a set-point run ends with it (its owner
    // hears setPointRunCancelled and clears the active flag).
    void requestCancel();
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

    // Who may take the Measure press first while the fan tool is active.
    void setSetPointRunStart(SetPointRunStart* start) { setPointRunStart_ = start; }

private:
    Outcome refuse(std::string why);
    template <typename Notify>
    void notify(Notify notify) {
        // A copy: an observer may remove itself while being notified.
        const std::vector<RunSessionObserver*> observers = observers_;
        for (RunSessionObserver* observer : observers) notify(*observer);
    }

    ToolSettings tools_;
    RunPresenter presenter_;
    std::vector<RunSessionObserver*> observers_;
    SetPointRunStart* setPointRunStart_ = nullptr;
    bool deviceConnected_ = false;
    // The fan output the scan's start-up exchange set.
    bool fanOutputAtScan_ = false;
    CoolerMode coolerMode_ = CoolerMode::SingleStage;
    std::function<bool()> thermostatInUse_ = [] { return false; };
    std::function<int()> fanSeconds_ = [] { return ToolSettings::kDefaultFanStabilisationSec; };
    std::function<MeasurementRequest()> measurementSource_ = [] { return MeasurementRequest{}; };
    // What the observers last heard, only to tell them of changes.
    bool thermostatInUseAnnounced_ = false;
    bool setPointRunActive_ = false;
};

}  // namespace zm
