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

    virtual void SyncReadCommand(WorkerData& worker) = 0;
    virtual void SyncTakeParameters(WorkerData& worker) = 0;
    virtual void SyncStateChanged(WorkerData& worker) = 0;
    virtual void SyncRunFlags(WorkerData& worker) = 0;
    virtual void SyncShowIdentity(WorkerData& worker) = 0;
    virtual void SyncShowAmbient(WorkerData& worker) = 0;
    virtual void SyncShowResistances(WorkerData& worker) = 0;
    virtual void SyncPlotSample(WorkerData& worker) = 0;
    virtual void SyncShowResults(WorkerData& worker) = 0;
    virtual void SyncPlotFit(WorkerData& worker) = 0;
    virtual void SyncRedrawTraces(WorkerData& worker) = 0;
    virtual void SyncCountdown(WorkerData& worker) = 0;
    virtual void SyncHistoryHook(WorkerData& worker) = 0;

    // The run command as it stands, read without a marshalled call, or
    // nothing where it cannot be read that way. While it equals the
    // worker's state nothing new was requested, and the worker may leave out
    // that turn's SyncReadCommand. Inside a state report the worker also
    // compares it with what it last read or wrote: a request the window
    // wrote meanwhile is taken instead of overwritten by SyncStateChanged.
    virtual std::optional<RunCommand> peekRunCommand() const { return std::nullopt; }
};

}  // namespace zm
