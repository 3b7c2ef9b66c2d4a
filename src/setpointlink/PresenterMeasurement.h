#pragma once
// The main window's Measure action as the set-point run's measurement: the
// run presenter starts it, its Measure caption tells that it is in
// progress, and its run command holds the final state. Every call must come
// from the user-interface thread, where the presenter lives.
#include <functional>

#include "setpoint/RunInterfaces.h"

namespace zm {

class RunPresenter;

namespace setpoint {

class PresenterMeasurement final : public RunMeasurement {
public:
    // `available` tells whether a measurement worker is there to measure
    // (unset: always).
    explicit PresenterMeasurement(RunPresenter& presenter, std::function<bool()> available = {})
        : presenter_(presenter), available_(std::move(available)) {}

    // Starts an ordinary measurement of all channels with the presenter's
    // inputs, unless no worker is there or one is still in progress.
    bool start() override;
    bool inProgress() const override;
    // The final state of the last measurement; 0 before any has ended.
    int finalState() const override;
    void cancel() override;

private:
    RunPresenter& presenter_;
    std::function<bool()> available_;
};

}  // namespace setpoint
}  // namespace zm
