#pragma once
// The thirteen calls the measurement worker hands to the user-interface
// thread, in the order its run makes them. The worker blocks until each call
// has run; the main window's side (RunPresenter) implements them, and every
// front end, the desktop program and zmeter-cli alike, goes through it.
#include <optional>

#include "engine/WorkerData.h"

namespace zm {

class WorkerReports {
public:
    virtual ~WorkerReports() = default;

    virtual void syncReadCommand(WorkerData& worker) = 0;
    virtual void syncTakeParameters(WorkerData& worker) = 0;
    virtual void syncStateChanged(WorkerData& worker) = 0;
    virtual void syncRunFlags(WorkerData& worker) = 0;
    virtual void syncShowIdentity(WorkerData& worker) = 0;
    virtual void syncShowAmbient(WorkerData& worker) = 0;
    virtual void syncShowResistances(WorkerData& worker) = 0;
    virtual void syncPlotSample(WorkerData& worker) = 0;
    virtual void syncShowResults(WorkerData& worker) = 0;
    virtual void syncPlotFit(WorkerData& worker) = 0;
    virtual void syncRedrawTraces(WorkerData& worker) = 0;
    virtual void syncCountdown(WorkerData& worker) = 0;
    virtual void syncHistoryHook(WorkerData& worker) = 0;

    // The run command as it stands, read without a marshalled call, or
    // nothing where it cannot be read that way. While it equals the
    // worker's state nothing new was requested, and the worker may leave out
    // that turn's syncReadCommand. Inside a state report the worker also
    // compares it with what it last read or wrote: a request the window
    // wrote meanwhile is taken instead of overwritten by syncStateChanged.
    virtual std::optional<RunCommand> peekRunCommand() const { return std::nullopt; }
};

}  // namespace zm
