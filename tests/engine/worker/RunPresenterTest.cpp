// The main window's side of the worker's calls, driven directly with a
// worker data record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "session/RunPresenter.h"

namespace zm {
namespace {

using ::testing::ElementsAre;

// The presenter uses the invariant number format and shares the tools object that tests change.
// Each sync call reads or writes the worker record.
class Presenter : public ::testing::Test {
protected:
    ToolSettings tools;
    RunPresenter presenter{NumberFormat::invariant(), tools};
    WorkerData worker;
};

TEST_F(Presenter, CountdownShowsRoundedSecondsThenNothing) {
    struct Case {
        std::int64_t ms;
        const char* text;
    } const cases[] = {{10200, "Waiting for 10 sec"}, {9000, "Waiting for 9 sec"}, {8500, "Waiting for 9 sec"},
                       {8499, "Waiting for 8 sec"},   {400, "Waiting for 0 sec"},  {0, ""}};
    // Whole seconds are rounded half up: 8500 ms shows 9 and 8499 ms shows 8. 400 ms still shows
    // "0 sec", and only 0 ms clears the text.
    for (const auto& c : cases) {
        worker.remainingWaitMs = c.ms;
        presenter.syncCountdown(worker);
        EXPECT_EQ(presenter.countdownText(), c.text) << c.ms;
    }
}

TEST_F(Presenter, StatusTextFollowsTheStateRead) {
    struct Case {
        RunCommand command;
        const char* text;
    } const cases[] = {{RunCommand::Sampling, "Measuring U, Ua"}, {RunCommand::ResistanceError, "Resistance Error"},
                       {RunCommand::ErrorGt, "Error Send GT"},    {RunCommand::ErrorGr, "Error Send GA"},
                       {RunCommand::ErrorDi, "Error Send DI"},    {RunCommand::ErrorSc, "Error Send SC"},
                       {RunCommand::ErrorSf, "Error Send CF"},    {RunCommand::Finished, ""},
                       {RunCommand::Measure, ""}};
    worker.state = RunCommand{42};
    for (const auto& c : cases) {
        presenter.syncStateChanged(worker);  // run command = 42's successor below
        worker.state = c.command;
        presenter.syncStateChanged(worker);
        // syncReadCommand copies the state into previousState and leaves the state as it was.
        const RunCommand before = worker.state;
        presenter.syncReadCommand(worker);
        EXPECT_EQ(worker.previousState, before);
        EXPECT_EQ(worker.state, c.command);
        EXPECT_EQ(presenter.statusText(), c.text) << runCode(c.command);
    }
}

TEST_F(Presenter, HeaterStatusCountsTheSelectedChannelsHeaterValues) {
    // The heater time is the count of heater-on values of the selected channel times the step: 15
    // × 100 ms gives 1.50 s. Channel 0's value is not counted.
    worker.state = RunCommand::Sampling;
    worker.heaterOn = true;
    worker.params.plan.stepMs = 100;
    worker.params.selectedChannel = 2;
    worker.heaterOnSeries.resize(kChannelCount);
    for (int i = 0; i < 15; ++i) worker.heaterOnSeries[2].add(1.0);
    worker.heaterOnSeries[0].add(1.0);
    presenter.syncStateChanged(worker);
    presenter.syncReadCommand(worker);
    EXPECT_EQ(presenter.statusText(), "Heater is on: 1.50 [sec]");
}

TEST_F(Presenter, TakesParametersCutToIntegers) {
    MeasurementInputs in;
    in.current = 25.9;
    in.measuringTime = 10;
    in.timeStep = 100;
    in.polarityCheck = true;
    in.polarityCheckPeriod = 3;
    // The current 25.9 is cut to 25. Heater samples are period × 1000 / step, so 3 × 1000 / 100 =
    // 30.
    presenter.setInputs(in);
    presenter.selectChannel(6);
    presenter.syncTakeParameters(worker);
    EXPECT_EQ(worker.params.current, 25);
    EXPECT_EQ(worker.params.plan.measuringTimeS, 10);
    EXPECT_EQ(worker.params.timeStep(), 100);
    EXPECT_EQ(worker.params.selectedChannel, 6);
    EXPECT_TRUE(worker.params.polarityCheck);
    EXPECT_EQ(worker.params.plan.heaterSamples(), 30);
    EXPECT_TRUE(presenter.resultsInProgress());
    // While results are in progress a click selects nothing.
    EXPECT_FALSE(presenter.selectChannel(1));
    EXPECT_EQ(presenter.selectedChannel(), 6);
}

// Each ambient reaches the views once, with the label already in place;
// the label uses the general format of the presenter's locale.
TEST_F(Presenter, AmbientLabelUsesTheGeneralFormatOfTheLocale) {
    // A presenter with a comma decimal separator. Labels records each ambient alongside the label
    // as it reads at that moment.
    RunPresenter comma({',', '.'}, tools);
    struct Labels : RunView {
        explicit Labels(const RunPresenter& presenter) : presenter_(presenter) {}
        void ambientChanged(double celsius) override {
            shown.push_back(std::to_string(celsius) + " " + presenter_.tamLabel());
        }
        const RunPresenter& presenter_;
        std::vector<std::string> shown;
    } labels(comma);
    comma.addView(&labels);
    comma.addView(&labels);  // told once all the same
    worker.ambient = 21.5;
    comma.syncShowAmbient(worker);
    worker.ambient = 19.0;
    comma.syncShowAmbient(worker);
    EXPECT_EQ(comma.ambient(), 19.0);
    // The label already carries the new value when the view is told. The general format drops
    // zeros: 21.5 becomes "21,5" and 19.0 becomes "19".
    EXPECT_THAT(labels.shown, ElementsAre("21.500000 Ambient T [\xC2\xB0" "C] = 21,5",
                                          "19.000000 Ambient T [\xC2\xB0" "C] = 19"));
    comma.removeView(&labels);
}

TEST_F(Presenter, LiveSamplesRaiseTheLeftAxisOnlyUpwards) {
    MeasurementInputs in;
    in.measuringTime = 10;
    in.timeStep = 20;
    presenter.setInputs(in);
    // The bottom axis ends at measuring time × 1000 / step: 10 × 1000 / 20 = 500.
    presenter.startMeasure(false);
    EXPECT_DOUBLE_EQ(presenter.chart().bottomMaximum(), 500.0);
    EXPECT_EQ(presenter.runCommand(), RunCommand::Measure);
    EXPECT_EQ(presenter.measureCaption(), "Cancel Measure");
    EXPECT_FALSE(presenter.gridEnabled());

    worker.params.plan.stepMs = 20;
    const double values[] = {12.3, 15.0, 9.0, 17.4};
    // Sample i is labelled with its time i × step in seconds, so sample 3 at 20 ms reads "0.06".
    // The left maximum follows the largest value plus 5, and the drop to 9.0 does not lower it.
    for (int i = 0; i < 4; ++i) {
        worker.store[0].ua[0][i] = values[i];
        worker.sampleCount = i;
        presenter.syncPlotSample(worker);
    }
    const auto& series = presenter.chart().series(TraceModel::kSamplesFirst);
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[3].label, "0.06");
    EXPECT_DOUBLE_EQ(series[3].value, 17.4);
    EXPECT_DOUBLE_EQ(presenter.chart().leftMaximum(), 17.4 + 5.0);
    // In polarity 0 only the first sample series is filled.
    EXPECT_TRUE(presenter.chart().series(TraceModel::kSamplesSecond).empty());
}

TEST_F(Presenter, FitCurveCoversTheMeasuringTimeInSteps) {
    // Polarity 1 draws the second fit from the channel's second slot. 2 s at 100 ms gives 20
    // points at t = 0.1 to 2.0 of A(1 − e^(−t/τ)). With τ = 0.5, the ends are e^(−0.2) and e^(−4).
    worker.params = {.current = 10, .plan = {.measuringTimeS = 2, .stepMs = 100}, .selectedChannel = 1};
    worker.polarity = 1;
    auto& ch = worker.store[1];
    ch.valid[1] = true;
    ch.amplitude[1] = 10.0;
    ch.timeConstant[1] = 0.5;
    presenter.syncPlotFit(worker);
    const auto& fit = presenter.chart().series(TraceModel::kFitSecond);
    ASSERT_EQ(fit.size(), 20u);  // t = 0.1 .. 2.0
    EXPECT_NEAR(fit[19].value, 10.0 * (1.0 - std::exp(-4.0)), 1e-12);
    EXPECT_NEAR(fit[0].value, 10.0 * (1.0 - std::exp(-0.2)), 1e-12);
    EXPECT_EQ(fit[0].label, "");
    // An invalid polarity draws nothing.
    ch.valid[1] = false;
    presenter.syncPlotFit(worker);
    EXPECT_EQ(presenter.chart().series(TraceModel::kFitSecond).size(), fit.size());
}

TEST_F(Presenter, RedrawOfAnInvalidChannelClearsAndDrawsNothing) {
    worker.params = {.current = 10, .plan = {.measuringTimeS = 1, .stepMs = 20}, .selectedChannel = 0};
    worker.store[0].present = true;
    worker.store[0].valid = {true, true};
    worker.store[0].timeConstant = {1.0, 1.0};
    // One second at 20 ms draws 50 samples for a channel that is present with both polarities
    // valid.
    presenter.syncRedrawTraces(worker);
    EXPECT_EQ(presenter.chart().series(TraceModel::kSamplesFirst).size(), 50u);
    // An invalid first polarity clears every series and resets the left maximum to 10.
    worker.store[0].valid[0] = false;
    presenter.syncRedrawTraces(worker);
    for (int s = 0; s < TraceModel::kSeriesCount; ++s) EXPECT_TRUE(presenter.chart().series(s).empty());
    EXPECT_DOUBLE_EQ(presenter.chart().leftMaximum(), 10.0);
}

TEST_F(Presenter, HeaterCheckComparesTheMeansAndAnEmptySeriesFails) {
    // In polarity 0 with the check on, a channel is correct only when its heater-on mean exceeds
    // its pre-heater mean of 10. Channel 3's earlier true is overwritten because its series is
    // empty.
    worker.params.polarityCheck = true;
    worker.polarity = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        worker.store[ch].present = true;
        worker.store[ch].valid[0] = true;
        worker.heaterOnSeries.emplace_back();
        worker.preHeaterSeries.emplace_back(10);
        worker.preHeaterSeries[ch].add(10.0);
    }
    worker.heaterOnSeries[0].add(10.5);
    worker.heaterOnSeries[1].add(9.5);
    worker.heaterOnSeries[2].add(10.0);
    presenter.results()[3].polarityCorrect = true;
    presenter.syncShowResults(worker);
    const auto& r = presenter.results();
    EXPECT_TRUE(r[0].polarityCorrect);
    EXPECT_FALSE(r[1].polarityCorrect);
    EXPECT_FALSE(r[2].polarityCorrect);  // equal is not a rise
    EXPECT_FALSE(r[3].polarityCorrect);  // nothing heated: no verdict of a rise
    // Polarity 1 leaves the verdict alone.
    worker.polarity = 1;
    worker.heaterOnSeries[1].add(100.0);
    presenter.syncShowResults(worker);
    EXPECT_FALSE(presenter.results()[1].polarityCorrect);
}

TEST_F(Presenter, HandOverGoesToLimitsWithoutTheFan) {
    struct Sender : IndicatorSender {
        void sendIndicatorMask(unsigned mask) override { masks.push_back(mask); }
        std::vector<unsigned> masks;
    } sender;
    worker.indicators = &sender;
    // The hand-over hook runs for Finished only while no tool is active. The run with Fan active
    // and the one in Sampling send nothing, so a single mask 9 reaches the sender.
    presenter.setHooks({.limitsHandOver = [](IndicatorSender& s) { s.sendIndicatorMask(9); }});
    worker.state = RunCommand::Finished;
    presenter.syncStateChanged(worker);
    tools.activeTool = Tool::Fan;
    presenter.syncStateChanged(worker);
    // A positive state hands nothing over.
    tools.activeTool = Tool::None;
    worker.state = RunCommand::Sampling;
    presenter.syncStateChanged(worker);
    EXPECT_THAT(sender.masks, ElementsAre(9u));
}

TEST_F(Presenter, ARequestWrittenDuringTheStateReportIsKept) {
    // A hook of the end of a run starts the next measurement from the
    // hand-over itself.
    struct Sender : IndicatorSender {
        void sendIndicatorMask(unsigned) override {}
    } sender;
    worker.indicators = &sender;
    // The hook calls startMeasure while the state is being reported. The Measure request it writes
    // survives instead of being replaced by the worker's Finished.
    presenter.setHooks({.limitsHandOver = [&](IndicatorSender&) { presenter.startMeasure(false); }});
    worker.state = RunCommand::Finished;
    presenter.syncStateChanged(worker);
    EXPECT_EQ(presenter.runCommand(), RunCommand::Measure);

    presenter.setHooks({});
    presenter.syncStateChanged(worker);
    EXPECT_EQ(presenter.runCommand(), RunCommand::Finished) << "without a new request the state is taken";
}

TEST_F(Presenter, AmbientLabelShowsADashUntilTheFirstReading) {
    // Before any reading, the value part of the label is a dash placeholder. After a reading, it
    // is the ambient in the general format.
    EXPECT_EQ(presenter.tamLabel(), "Ambient T [\xC2\xB0" "C] = \xE2\x80\x94");
    worker.ambient = 23.0;
    presenter.syncShowAmbient(worker);
    EXPECT_EQ(presenter.tamLabel(), "Ambient T [\xC2\xB0" "C] = 23");
}

TEST(MinimumMeasuringTime, GivesTheSamplesTheFitNeedsAtEveryTimeStep) {
    // N + 1 samples of N = seconds x 1000 / step: ten are needed.
    struct Case {
        int stepMs, seconds;
    } const cases[] = {{20, 1}, {100, 1}, {120, 2}, {500, 5}, {980, 9}, {1000, 9}};
    // The minimum is the fewest whole seconds with seconds × 1000 / step + 1 reaching
    // kOhmicSamples. At 980 ms, 9 s gives 9 + 1 = 10, while 8 s gives only 9.
    for (const auto& c : cases) {
        const MinimumMeasuringTime minimum = minimumMeasuringTime(c.stepMs);
        EXPECT_EQ(minimum.samples, kOhmicSamples);
        EXPECT_EQ(minimum.seconds, c.seconds) << c.stepMs;
        EXPECT_GE(c.seconds * 1000 / c.stepMs + 1, kOhmicSamples) << c.stepMs;
        EXPECT_LT((c.seconds - 1) * 1000 / c.stepMs + 1, kOhmicSamples) << c.stepMs;
    }
}

TEST_F(Presenter, ExpectedWaitIsSixOfTheLargestValidFirstTimeConstant) {
    // With no results, the expected wait is zero.
    EXPECT_EQ(presenter.expectedWaitSeconds(), 0.0);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        worker.store[ch].present = true;
        worker.store[ch].valid = {true, true};
        worker.store[ch].timeConstant[0] = 1.0 + ch * 0.1;
    }
    worker.store[9].valid[0] = false;  // 1.9 s, but no result
    worker.store[8].present = false;   // 1.8 s, but no module
    worker.polarity = 0;
    // Only channels that are present and have a valid first polarity count. Channel 9 is invalid
    // and channel 8 is absent, so channel 7's 1.7 s gives 6 × 1.7 = 10.2 s.
    presenter.syncShowResults(worker);
    EXPECT_DOUBLE_EQ(presenter.expectedWaitSeconds(), 6.0 * 1.7);
}

}  // namespace
}  // namespace zm
