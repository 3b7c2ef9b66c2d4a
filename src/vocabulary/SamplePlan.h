#pragma once
// How many samples a run takes: the measuring time and the time step give
// N = measuring time x 1000 / time step (integer division); a polarity
// holds N + 1 samples, the first one also the heater's samples when the
// polarity check is on. The window, the worker and zmeter-cli all count
// with this one type, and the settings keys and edits take its ranges.
namespace zm {

// The values an edit or a key may hold: min, min + increment, ... up to max.
struct SampleRange {
    int min, max, increment;
    constexpr bool contains(long long v) const {
        return v >= min && v <= max && (increment <= 1 || (v - min) % increment == 0);
    }
};

struct SamplePlan {
    // The step in force when none is given (and the shortest one the
    // instrument samples at).
    static constexpr int kDefaultStepMs = 20;
    static constexpr SampleRange kMeasuringTimeRangeS{0, 1200, 1};
    static constexpr SampleRange kStepRangeMs{kDefaultStepMs, 1000, kDefaultStepMs};

    int measuringTimeS = 0;
    int stepMs = kDefaultStepMs;
    int heaterPeriodS = 0;  // how long the heater is on in the first polarity; 0 without it

    // The step sampled at: a step that is not positive means the default.
    constexpr int step() const { return stepMs > 0 ? stepMs : kDefaultStepMs; }
    constexpr double stepSeconds() const { return step() / 1000.0; }
    // N: the samples of the measuring time.
    constexpr int samples() const { return measuringTimeS * 1000 / step(); }
    // The measuring time in steps before the division drops the fraction:
    // where the chart's time axis ends.
    constexpr double stepsInMeasuringTime() const { return measuringTimeS * 1000.0 / step(); }
    // The heater's samples, added to the first polarity.
    constexpr int heaterSamples() const { return heaterPeriodS > 0 ? heaterPeriodS * 1000 / step() : 0; }
    constexpr int secondPolaritySamples() const { return samples() + 1; }
    constexpr int firstPolaritySamples() const { return secondPolaritySamples() + heaterSamples(); }
    // The shortest measuring time (whole seconds) whose polarity holds
    // `samplesNeeded` samples at this step.
    constexpr int secondsForSamples(int samplesNeeded) const {
        return samplesNeeded <= 1 ? 0 : ((samplesNeeded - 1) * step() + 999) / 1000;
    }

    friend constexpr bool operator==(const SamplePlan&, const SamplePlan&) = default;
};

}  // namespace zm
