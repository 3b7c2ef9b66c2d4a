// The one count of a run's samples: N = measuring time x 1000 / time step
// with integer division, the default step where none is given, the heater's
// samples in the first polarity, and the ranges of time and step.
#include <gtest/gtest.h>

#include "session/RunPresenter.h"
#include "vocabulary/SamplePlan.h"

using namespace zm;

namespace {

TEST(SamplePlan, CountsTheSamplesOfATimeAtAStep) {
    struct Case {
        const char* what;
        SamplePlan plan;
        int step, samples, first, second;
        double axisEnd;
    } const cases[] = {
        {"the default step", {.measuringTimeS = 10}, 20, 500, 501, 501, 500.0},
        {"step 0 means the default", {.measuringTimeS = 10, .stepMs = 0}, 20, 500, 501, 501, 500.0},
        {"a negative step means the default", {.measuringTimeS = 10, .stepMs = -40}, 20, 500, 501, 501, 500.0},
        {"integer division drops the fraction", {.measuringTimeS = 10, .stepMs = 60}, 60, 166, 167, 167,
         10000.0 / 60.0},
        {"no measuring time: one sample", {.measuringTimeS = 0, .stepMs = 20}, 20, 0, 1, 1, 0.0},
        {"longest time, shortest step", {.measuringTimeS = 1200, .stepMs = 20}, 20, 60000, 60001, 60001, 60000.0},
        {"longest time, longest step", {.measuringTimeS = 1200, .stepMs = 1000}, 1000, 1200, 1201, 1201, 1200.0},
        {"the heater adds to the first polarity", {.measuringTimeS = 5, .stepMs = 100, .heaterPeriodS = 3}, 100,
         50, 81, 51, 50.0},
        {"the heater's samples divide as well", {.measuringTimeS = 10, .stepMs = 60, .heaterPeriodS = 8}, 60, 166,
         167 + 133, 167, 10000.0 / 60.0},
        {"a heater period of 0 adds nothing", {.measuringTimeS = 1, .stepMs = 20, .heaterPeriodS = 0}, 20, 50, 51,
         51, 50.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.plan.step(), c.step);
        EXPECT_DOUBLE_EQ(c.plan.stepSeconds(), c.step / 1000.0);
        EXPECT_EQ(c.plan.samples(), c.samples);
        EXPECT_EQ(c.plan.firstPolaritySamples(), c.first);
        EXPECT_EQ(c.plan.secondPolaritySamples(), c.second);
        EXPECT_DOUBLE_EQ(c.plan.stepsInMeasuringTime(), c.axisEnd);
    }
}

TEST(SamplePlan, TheShortestTimeForSamplesRoundsUpToWholeSeconds) {
    struct Case {
        int step, samplesNeeded, seconds;
    } const cases[] = {
        {20, 10, 1},     // 9 steps of 20 ms: 0.18 s
        {100, 10, 1},    // 0.9 s
        {140, 10, 2},    // 1.26 s
        {1000, 10, 9},   // exactly 9 s
        {0, 10, 1},      // the default step
        {20, 1, 0},      // one sample needs no time
    };
    for (const auto& c : cases) {
        const SamplePlan plan{.stepMs = c.step};
        EXPECT_EQ(plan.secondsForSamples(c.samplesNeeded), c.seconds) << c.step;
        // The time found holds the samples, one second less does not.
        const SamplePlan enough{.measuringTimeS = c.seconds, .stepMs = c.step};
        EXPECT_GE(enough.secondPolaritySamples(), c.samplesNeeded) << c.step;
        if (c.seconds > 0) {
            const SamplePlan shorter{.measuringTimeS = c.seconds - 1, .stepMs = c.step};
            EXPECT_LT(shorter.secondPolaritySamples(), c.samplesNeeded) << c.step;
        }
    }
}

TEST(SamplePlan, RangesHoldTheirEndsAndStepsOnly) {
    struct Case {
        SampleRange range;
        long long value;
        bool held;
    } const cases[] = {
        {SamplePlan::kMeasuringTimeRangeS, 0, true},     {SamplePlan::kMeasuringTimeRangeS, 1200, true},
        {SamplePlan::kMeasuringTimeRangeS, 7, true},     {SamplePlan::kMeasuringTimeRangeS, -1, false},
        {SamplePlan::kMeasuringTimeRangeS, 1201, false}, {SamplePlan::kStepRangeMs, 20, true},
        {SamplePlan::kStepRangeMs, 1000, true},          {SamplePlan::kStepRangeMs, 40, true},
        {SamplePlan::kStepRangeMs, 30, false},           {SamplePlan::kStepRangeMs, 0, false},
        {SamplePlan::kStepRangeMs, 1020, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.contains(c.value), c.held) << c.value;
}

// The window's edits reach the plan unchanged; the heater period counts
// only with the heater as the additional tool.
TEST(SamplePlan, TheEditsMakeThePlan) {
    MeasurementInputs in;
    in.measuringTime = 12;
    in.timeStep = 40;
    in.polarityCheckPeriod = 5;
    EXPECT_EQ(in.samplePlan(), (SamplePlan{.measuringTimeS = 12, .stepMs = 40, .heaterPeriodS = 0}));
    in.polarityCheck = true;
    EXPECT_EQ(in.samplePlan(), (SamplePlan{.measuringTimeS = 12, .stepMs = 40, .heaterPeriodS = 5}));
}

}  // namespace
