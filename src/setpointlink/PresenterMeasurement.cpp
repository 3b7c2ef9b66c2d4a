#include "setpointlink/PresenterMeasurement.h"

#include "session/RunPresenter.h"
#include "vocabulary/RunCommand.h"

namespace zm::setpoint {

bool PresenterMeasurement::start() {
    if (available_ && !available_()) return false;
    if (inProgress()) return false;
    presenter_.startMeasure(false);
    return true;
}

bool PresenterMeasurement::inProgress() const { return presenter_.measurementInProgress(); }

int PresenterMeasurement::finalState() const {
    // The worker rests in a negative state once a run has ended.
    const RunCommand command = presenter_.runCommand();
    return isFinal(command) ? runCode(command) : 0;
}

void PresenterMeasurement::cancel() {
    if (inProgress()) presenter_.requestCancel();
}

}  // namespace zm::setpoint
