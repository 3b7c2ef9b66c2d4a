#pragma once
// The desktop's measurement as the set-point run's: the run session starts
// it with the main window's inputs, as Measure does, and its end arrives as
// the session's runEnded, the one notification every window follows. Every
// call comes from the user-interface thread, where the session lives.
#include "session/RunSession.h"
#include "setpoint/RunInterfaces.h"

namespace zm::setpoint {

class SessionMeasurement final : public RunMeasurement, private RunSessionObserver {
public:
    // Observes `session` from now on. The session must not notify once this
    // is gone: on the desktop both belong to the main window, and the
    // session goes first.
    explicit SessionMeasurement(RunSession& session);

    // Refused (false) while a measurement is in progress, without an
    // instrument, or with a measuring time too short: the session tells the
    // operator why.
    bool start() override;
    bool inProgress() const override;
    // The final state of the last measurement that ended; 0 before any.
    int finalState() const override { return finalState_; }
    void cancel() override;

private:
    void runEnded(RunCommand state) override;

    RunSession& session_;
    int finalState_ = 0;
};

}  // namespace zm::setpoint
