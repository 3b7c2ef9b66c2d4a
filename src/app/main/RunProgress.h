#pragma once
// The progress bar of the status bar: samples taken of the current
// polarity (N + 1), then the wait between polarities, with an estimate of
// the remaining time of the whole run. The wait is known only once the
// first polarity has been analysed; until then the estimate leaves it out
// and says so with "≥".
#include <QLabel>
#include <QProgressBar>
#include <string>

#include "engine/RunPresenter.h"

namespace zm::app {

class RunProgress {
public:
    RunProgress(QProgressBar* bar, QLabel* remaining) : bar_(bar), remaining_(remaining) {}

    void start(const MeasurementInputs& inputs);
    void sample(int series, std::size_t samplesTaken);
    void polarityDone(int polarity);
    void countdown(const std::string& text);
    void finish();

    // Remaining seconds of the run as last shown, and whether the wait is in it.
    double remainingSeconds() const { return remainingS_; }
    bool waitKnown() const { return waitTotalS_ >= 0; }

private:
    void showRemaining();

    QProgressBar* bar_;
    QLabel* remaining_;
    int samplesPerPolarity_ = 1;  // N + 1
    double stepS_ = 0.02;
    int polarity_ = 0;
    std::size_t taken_ = 0;
    double waitTotalS_ = -1;
    double waitLeftS_ = 0;
    double remainingS_ = 0;
    bool active_ = false;
};

}  // namespace zm::app
