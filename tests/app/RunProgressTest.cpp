// The progress pane driven with the reports of a run: phases in words, one
// bar over the whole run in milliseconds, a remaining time that goes up
// only where the phase changes.
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "app/main/RunProgress.h"

using namespace zm;
using namespace zm::app;

namespace {

class RunProgressTest : public ::testing::Test {
protected:
    QProgressBar bar;
    QLabel remaining;
    RunProgress progress{&bar, &remaining};

    struct Shown {
        QString phase;
        int value, maximum;
        QString remaining;
    };
    Shown shown() const { return {bar.text(), bar.value(), bar.maximum(), remaining.text()}; }
};

MeasurementInputs inputs(int measuringTime, int timeStep, bool heater = false, int heaterSec = 8) {
    MeasurementInputs in;
    in.measuringTime = measuringTime;
    in.timeStep = timeStep;
    in.polarityCheck = heater;
    in.polarityCheckPeriod = heaterSec;
    return in;
}

TEST(RunPlan, CountsTheSamplesTheWorkerTakes) {
    struct Case {
        MeasurementInputs in;
        bool fan;
        int firstSamples, secondSamples, heaterFrom;
        double fanWaitS;
    } const cases[] = {
        {inputs(10, 20), false, 501, 501, -1, 0.0},
        {inputs(10, 20), true, 501, 501, -1, 8.0},
        {inputs(5, 100, true, 3), false, 51 + 30, 51, 51, 0.0},
        {inputs(1, 1000), false, 2, 2, -1, 0.0},
    };
    for (const auto& c : cases) {
        const RunPlan plan = RunPlan::of(c.in, false, c.fan, 8);
        EXPECT_EQ(plan.firstSamples, c.firstSamples) << c.in.measuringTime;
        EXPECT_EQ(plan.secondSamples, c.secondSamples) << c.in.measuringTime;
        EXPECT_EQ(plan.heaterFromSample, c.heaterFrom) << c.in.measuringTime;
        EXPECT_DOUBLE_EQ(plan.fanWaitS, c.fanWaitS);
    }
}

TEST_F(RunProgressTest, FanWaitPolaritiesAndTheWaitShareOneBarInSeconds) {
    // Fan 8 s, polarities of 251 samples at 20 ms (5.02 s), a wait of 12 s.
    progress.start(RunPlan::of(inputs(5, 20), false, true, 8));
    Shown s = shown();
    EXPECT_EQ(s.phase, QStringLiteral("Fan stabilisation"));
    EXPECT_EQ(s.maximum, 8000 + 2 * 5020);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining ≥ 19 s"));

    progress.countdown(3000);
    s = shown();
    EXPECT_EQ(s.phase, QStringLiteral("Fan stabilisation"));
    EXPECT_EQ(s.value, 5000);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining ≥ 14 s"));

    progress.sample(0, 1);
    EXPECT_EQ(shown().phase, QStringLiteral("Polarity 1"));
    progress.sample(0, 126);
    s = shown();
    EXPECT_EQ(s.value, 8000 + 2520);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining ≥ 8 s"));

    // Analysed: the wait is known and joins the bar and the estimate.
    progress.sample(0, 251);
    progress.firstPolarityDone(12.0);
    s = shown();
    EXPECT_EQ(s.phase, QStringLiteral("Wait between polarities"));
    EXPECT_EQ(s.maximum, 8000 + 2 * 5020 + 12000);
    EXPECT_EQ(s.value, 8000 + 5020);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining 18 s"));
    // The worker's countdown takes over; a figure above the estimate (its
    // own rounding) does not make the remaining time go up.
    progress.countdown(12400);
    EXPECT_EQ(shown().remaining, QStringLiteral("Remaining 18 s"));
    progress.countdown(6000);
    s = shown();
    EXPECT_EQ(s.value, 8000 + 5020 + 6000);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining 12 s"));
    progress.countdown(0);

    progress.sample(1, 1);
    s = shown();
    EXPECT_EQ(s.phase, QStringLiteral("Polarity 2"));
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining 5 s"));
    progress.sample(1, 251);
    s = shown();
    EXPECT_EQ(s.value, s.maximum);
    EXPECT_EQ(s.remaining, QStringLiteral("Remaining 0 s"));

    progress.finish();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(remaining.text().isEmpty());
}

TEST_F(RunProgressTest, HeaterPhaseIsPartOfTheFirstPolarity) {
    // 2 s at 100 ms: 21 samples, then 3 s of heater: 30 more.
    progress.start(RunPlan::of(inputs(2, 100, true, 3), false, false, 8));
    EXPECT_EQ(shown().phase, QStringLiteral("Polarity 1"));
    EXPECT_EQ(shown().maximum, 5100 + 2100);
    progress.sample(0, 21);
    EXPECT_EQ(shown().phase, QStringLiteral("Polarity 1"));
    progress.sample(0, 22);
    EXPECT_EQ(shown().phase, QStringLiteral("Polarity 1, heater on"));
    EXPECT_EQ(shown().value, 2200);
    // No valid channel: no wait, straight on to the second polarity.
    progress.firstPolarityDone(0.0);
    EXPECT_EQ(shown().phase, QStringLiteral("Polarity 2"));
    EXPECT_EQ(shown().maximum, 5100 + 2100);
}

TEST_F(RunProgressTest, ResistanceModeShowsABusyBarWithoutTimes) {
    progress.start(RunPlan::of(inputs(0, 20), true, false, 8));
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(bar.format(), QStringLiteral("Measuring resistances"));
    EXPECT_TRUE(remaining.text().isEmpty());
}

}  // namespace
