/*
 * Adapts the run session to the run's measurement interface; the constructor registers as the
 * session's observer so that runEnded can keep the final state that finalState returns.
 */
#include "setpointlink/SessionMeasurement.h"

#include "vocabulary/RunCommand.h"

namespace zm::setpoint {

SessionMeasurement::SessionMeasurement(RunSession& session) : session_(session) { session_.addObserver(this); }

bool SessionMeasurement::start() { return session_.startMeasurement().ok(); }

bool SessionMeasurement::inProgress() const { return session_.runInProgress(); }

void SessionMeasurement::cancel() {
    if (inProgress()) session_.requestCancel();
}

void SessionMeasurement::runEnded(RunCommand state) { finalState_ = runCode(state); }

}  // namespace zm::setpoint
