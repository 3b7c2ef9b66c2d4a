#pragma once
// The progress pane of the status bar: one bar over the whole run in
// seconds (fan stabilisation, first polarity with the heater, the wait
// between the polarities, second polarity), the phase in words on the bar,
// and the remaining time beside it.
//
// The wait between the polarities is six times the largest time constant
// of the first polarity, so it is known only once that polarity has been
// analysed; until then the remaining time leaves it out and says so with
// "≥". Within a phase the remaining time never goes up; it may go up only
// where the phase changes (when the wait becomes known).
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "session/RunPresenter.h"

namespace zm::app {

// What a run will do, known when Measure is pressed.
struct RunPlan {
    bool resistanceOnly = false;
    double fanWaitS = 0.0;       // fan stabilisation before the first polarity
    double stepS = 0.02;         // one sample
    int firstSamples = 1;        // N + 1, plus the heater's samples
    int secondSamples = 1;       // N + 1
    int heaterFromSample = -1;   // the heater is on from this sample on (-1: no heater)

    // The plan of a run with these edits and tools.
    static RunPlan of(const MeasurementInputs& inputs, bool resistanceOnly, bool fanActive, int fanWaitSec);
};

class RunProgress {
public:
    enum class Phase { Idle, Resistance, FanWait, FirstPolarity, Heater, Wait, SecondPolarity };

    RunProgress(QProgressBar* bar, QLabel* remaining) : bar_(bar), remaining_(remaining) {}

    void start(const RunPlan& plan);
    // `samplesTaken` samples of polarity `series` (0 or 1) are in.
    void sample(int series, std::size_t samplesTaken);
    // The first polarity was analysed: the wait between the polarities
    // (seconds) is known now.
    void firstPolarityDone(double waitS);
    // The worker's countdown, in milliseconds (0: the wait is over).
    void countdown(std::int64_t remainingMs);
    void finish();

    Phase phase() const { return phase_; }
    // As last shown.
    double remainingSeconds() const { return remainingS_; }
    bool waitKnown() const { return waitS_ >= 0; }
    static QString phaseText(Phase phase);

private:
    double firstS() const { return plan_.firstSamples * plan_.stepS; }
    double secondS() const { return plan_.secondSamples * plan_.stepS; }
    void enter(Phase phase);
    void show();

    QProgressBar* bar_;
    QLabel* remaining_;
    RunPlan plan_;
    Phase phase_ = Phase::Idle;
    double fanLeftS_ = 0.0;
    std::size_t firstTaken_ = 0;
    std::size_t secondTaken_ = 0;
    double waitS_ = -1.0;  // unknown
    double waitLeftS_ = 0.0;
    double remainingS_ = 0.0;
    double elapsedS_ = 0.0;
};

}  // namespace zm::app
