/*
 * Turns the worker's progress reports into one time bar over the whole run and a remaining-time
 * label. RunPlan::of fixes the planned durations when Measure is pressed; start resets the
 * counters and enters the first phase; sample, firstPolarityDone and countdown move counts and
 * phases forward; finish hides the bar. Every change goes through enter and show, which recompute
 * elapsed and remaining seconds from the plan and the counts and keep both monotone within a
 * phase.
 */
#include "app/main/RunProgress.h"

#include <algorithm>
#include <cmath>

namespace zm::app {

namespace {
// The bar counts milliseconds, so its int range covers runs up to about 24 days.
constexpr int kBarUnitsPerSecond = 1000;

// Seconds rounded up, so "0 s" means done; sums of sample times a hair
// above a whole second stay at that second.
long wholeSecondsUp(double seconds) { return std::lround(std::ceil(seconds - 1e-6)); }
}  // namespace

RunPlan RunPlan::of(const MeasurementInputs& inputs, bool resistanceOnly, bool fanActive, int fanWaitSec) {
    RunPlan plan;
    plan.resistanceOnly = resistanceOnly;
    // The fan wait counts only with the fan active, and a negative timer counts as 0: fanActive
    // with 30 gives 30.0, without the fan 0.0.
    plan.fanWaitS = fanActive ? std::max(fanWaitSec, 0) : 0.0;
    const SamplePlan samples = inputs.samplePlan();
    plan.stepS = samples.stepSeconds();
    // The worker stops a polarity once it holds N + 1 samples, N + 1 plus
    // the heater's samples in the first polarity with the polarity check.
    plan.secondSamples = samples.secondPolaritySamples();
    plan.firstSamples = samples.firstPolaritySamples();
    // The heater samples follow the second polarity's count: with 501 there, samples beyond the
    // 501st are heater samples.
    plan.heaterFromSample = inputs.polarityCheck ? samples.secondPolaritySamples() : -1;
    return plan;
}

QString RunProgress::phaseText(Phase phase) {
    switch (phase) {
        case Phase::Idle: return {};
        case Phase::Resistance: return QStringLiteral("Measuring resistances");
        case Phase::FanWait: return QStringLiteral("Fan stabilisation");
        case Phase::FirstPolarity: return QStringLiteral("Polarity 1");
        case Phase::Heater: return QStringLiteral("Polarity 1, heater on");
        case Phase::Wait: return QStringLiteral("Wait between polarities");
        case Phase::SecondPolarity: return QStringLiteral("Polarity 2");
    }
    return {};
}

void RunProgress::start(const RunPlan& plan) {
    plan_ = plan;
    fanLeftS_ = plan.fanWaitS;
    firstTaken_ = secondTaken_ = 0;
    waitS_ = -1.0;
    waitLeftS_ = 0.0;
    elapsedS_ = 0.0;
    remainingS_ = 0.0;
    // phase_ is set Idle before enter, so the first phase always counts as a change and starts
    // without an earlier estimate.
    phase_ = Phase::Idle;
    bar_->setVisible(true);
    // A resistance-only run shows a busy bar; otherwise the fan wait comes first only when one is
    // planned.
    if (plan.resistanceOnly) enter(Phase::Resistance);
    else enter(plan.fanWaitS > 0 ? Phase::FanWait : Phase::FirstPolarity);
}

void RunProgress::enter(Phase phase) {
    const bool changed = phase != phase_;
    phase_ = phase;
    // -1 means no estimate yet, so the next show takes the computed value even where it is above
    // the last phase's.
    if (changed) remainingS_ = -1.0;  // a new phase may start from any estimate
    show();
}

void RunProgress::sample(int series, std::size_t samplesTaken) {
    // Samples outside a timed run are ignored.
    if (phase_ == Phase::Idle || phase_ == Phase::Resistance) return;
    if (series == 0) {
        firstTaken_ = samplesTaken;
        // A first-polarity sample means the fan wait is over.
        fanLeftS_ = 0.0;
        // Example: heaterFromSample 500 keeps a count of 500 in Polarity 1, and 501 switches to
        // Heater.
        const bool heater = plan_.heaterFromSample >= 0 && samplesTaken > static_cast<std::size_t>(plan_.heaterFromSample);
        enter(heater ? Phase::Heater : Phase::FirstPolarity);
    } else {
        secondTaken_ = samplesTaken;
        // A second-polarity sample implies the first polarity and the wait are complete even if
        // their reports were missed; a wait never reported counts as 0, so the total stays
        // defined.
        firstTaken_ = static_cast<std::size_t>(plan_.firstSamples);
        waitLeftS_ = 0.0;
        if (waitS_ < 0) waitS_ = 0.0;
        enter(Phase::SecondPolarity);
    }
}

void RunProgress::firstPolarityDone(double waitS) {
    if (phase_ == Phase::Idle || phase_ == Phase::Resistance) return;
    firstTaken_ = static_cast<std::size_t>(plan_.firstSamples);
    // A negative wait counts as 0, which skips the Wait phase.
    waitS_ = std::max(waitS, 0.0);
    waitLeftS_ = waitS_;
    enter(waitS_ > 0 ? Phase::Wait : Phase::SecondPolarity);
}

void RunProgress::countdown(std::int64_t remainingMs) {
    // Negative figures clamp to 0; 2500 ms gives 2.5 s. Outside FanWait and Wait the countdown is
    // ignored.
    const double left = std::max<std::int64_t>(remainingMs, 0) / 1000.0;
    if (phase_ == Phase::FanWait) {
        fanLeftS_ = left;
        show();
    } else if (phase_ == Phase::Wait) {
        // The worker's own figure replaces the estimate made from the
        // results (it rounds the time constant differently).
        if (left > 0) waitLeftS_ = left;
        show();
    }
}

void RunProgress::finish() {
    // The counters are left as they are; start resets them for the next run.
    phase_ = Phase::Idle;
    bar_->setVisible(false);
    remaining_->clear();
    remainingS_ = 0.0;
}

void RunProgress::show() {
    if (phase_ == Phase::Resistance) {
        // A range of 0 to 0 makes QProgressBar show a busy indicator.
        bar_->setRange(0, 0);  // busy: nothing is timed
        bar_->setFormat(phaseText(phase_));
        remaining_->clear();
        remainingS_ = 0.0;
        return;
    }
    const double fan = plan_.fanWaitS;
    const double first = firstS();
    const double second = secondS();
    const double wait = std::max(waitS_, 0.0);
    // Time done is the samples times the step, capped at the planned time: 120 samples at 0.05 s
    // give 6 s, and extra samples cannot push past the polarity's share.
    const double firstDone = std::min(static_cast<double>(firstTaken_) * plan_.stepS, first);
    const double secondDone = std::min(static_cast<double>(secondTaken_) * plan_.stepS, second);

    double elapsed = 0.0;
    double remaining = 0.0;
    switch (phase_) {
        case Phase::FanWait:
            // During the fan wait the wait between polarities is still unknown and adds 0.
            elapsed = fan - fanLeftS_;
            remaining = fanLeftS_ + first + wait + second;
            break;
        case Phase::FirstPolarity:
        case Phase::Heater:
            elapsed = fan + firstDone;
            remaining = first - firstDone + wait + second;
            break;
        case Phase::Wait:
            // The wait done comes from the countdown, floored at 0 when the worker's figure is
            // above the estimate.
            elapsed = fan + first + std::max(wait - waitLeftS_, 0.0);
            remaining = waitLeftS_ + second;
            break;
        case Phase::SecondPolarity:
            elapsed = fan + first + wait + secondDone;
            remaining = second - secondDone;
            break;
        case Phase::Idle:
        case Phase::Resistance:
            return;
    }
    // Within a phase the estimate only goes down and the bar only forward.
    if (remainingS_ >= 0) remaining = std::min(remaining, remainingS_);
    remainingS_ = std::max(remaining, 0.0);
    const double total = fan + first + wait + second;
    // Elapsed never falls and stays within 0 and total; total grows once the wait is known, so the
    // range is set again on each show.
    elapsedS_ = std::clamp(std::max(elapsed, elapsedS_), 0.0, total);

    bar_->setRange(0, static_cast<int>(std::lround(total * kBarUnitsPerSecond)));
    bar_->setValue(static_cast<int>(std::lround(elapsedS_ * kBarUnitsPerSecond)));
    bar_->setFormat(phaseText(phase_));
    // The "≥" appears only before the wait is known and only in the phases before it; Wait and
    // Polarity 2 always have it counted.
    const bool waitToCome = !waitKnown() && (phase_ == Phase::FanWait || phase_ == Phase::FirstPolarity ||
                                             phase_ == Phase::Heater);
    remaining_->setText(QStringLiteral("Remaining ") + (waitToCome ? QStringLiteral("≥ ") : QString()) +
                        QString::number(wholeSecondsUp(remainingS_)) + QStringLiteral(" s"));
    remaining_->setToolTip(waitToCome ? QStringLiteral("The wait between the polarities is added once the first "
                                                       "polarity has been analysed.")
                                      : QString());
}

}  // namespace zm::app
