// The run session driven as the windows and the worker's reports drive it:
// what each observer is told, and which requests reach the run command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/RunSession.h"

namespace zm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Writes down every notification as a short text, in order.
class Recorder final : public RunSessionObserver {
public:
    void runStarted() override { seen.push_back("started"); }
    void runEnded(RunCommand state) override { seen.push_back("ended " + std::to_string(runCode(state))); }
    void resultsChanged(int polarity) override { seen.push_back("results " + std::to_string(polarity)); }
    void ambientChanged(double celsius) override { seen.push_back("ambient " + std::to_string(celsius)); }
    void toolChanged(Tool tool) override { seen.push_back("tool " + std::to_string(toolCode(tool))); }
    void coolerModeChanged(CoolerMode mode) override {
        seen.push_back("mode " + std::to_string(coolerModeCode(mode)));
    }
    void deviceConnectedChanged(bool connected) override { seen.push_back(connected ? "connected" : "gone"); }
    void thermostatInUseChanged(bool inUse) override { seen.push_back(inUse ? "thermostat on" : "thermostat off"); }
    void setPointRunActiveChanged(bool active) override { seen.push_back(active ? "set-point run" : "no set-point run"); }
    void setPointRunCancelled() override { seen.push_back("set-point run cancelled"); }
    void measurementRefused(const std::string& why) override { seen.push_back("refused: " + why); }
    void historyStepPassed() override { seen.push_back("history step"); }
    std::vector<std::string> seen;
};

class RunSessionTest : public ::testing::Test {
protected:
    RunSession session{NumberFormat::invariant()};
    Recorder recorder;
    WorkerData worker;

    MeasurementRequest request{.inputs = {.measuringTime = 5}};

    void SetUp() override {
        session.addObserver(&recorder);
        session.setMeasurementSource([this] { return request; });
    }

    // An instrument answered the scan; the observers' record starts after it.
    void connect() {
        session.deviceScanFinished(true);
        recorder.seen.clear();
    }

    // The worker's end of a run: the state report of a final state.
    void endRun(RunCommand state) {
        worker.state = state;
        session.presenter().syncStateChanged(worker);
    }
};

TEST_F(RunSessionTest, RunInProgressFromMeasureUntilTheFinalStateReport) {
    connect();
    EXPECT_FALSE(session.runInProgress());
    ASSERT_TRUE(session.startMeasurement());
    EXPECT_TRUE(session.runInProgress());
    EXPECT_TRUE(session.presenter().measurementInProgress());
    EXPECT_EQ(session.presenter().measureCaption(), RunPresenter::kCancelCaption);
    EXPECT_FALSE(session.presenter().gridEnabled());
    EXPECT_EQ(session.runCommand(), RunCommand::Measure);
    EXPECT_EQ(session.presenter().inputs().measuringTime, 5);

    worker.state = RunCommand::Sampling;
    session.presenter().syncStateChanged(worker);
    EXPECT_TRUE(session.runInProgress()) << "a state that is not final keeps the run going";
    endRun(RunCommand::ErrorSc);
    EXPECT_FALSE(session.runInProgress());
    EXPECT_FALSE(session.presenter().measurementInProgress());
    EXPECT_EQ(session.presenter().measureCaption(), RunPresenter::kMeasureCaption);
    EXPECT_TRUE(session.presenter().gridEnabled());
    EXPECT_THAT(recorder.seen, ElementsAre("started", "ended -6"));
}

// A measurement starts only where the worker can take it and the fit can
// use it; each refusal is told to the observers with its reason and leaves
// the run command alone.
TEST_F(RunSessionTest, AMeasurementStartsOnlyWithAnInstrumentAndATimeTheFitCanUse) {
    EXPECT_FALSE(session.startMeasurement()) << "no instrument";
    connect();
    request.inputs.measuringTime = 0;
    request.inputs.timeStep = 20;
    const Outcome tooShort = session.startMeasurement();
    ASSERT_FALSE(tooShort);
    EXPECT_EQ(session.runCommand(), RunCommand::Idle);
    EXPECT_FALSE(session.runInProgress());
    EXPECT_THAT(tooShort.error(), ::testing::HasSubstr("measuring time is too short"));

    request.resistanceMode = true;  // no transient to fit: any time will do
    ASSERT_TRUE(session.startMeasurement());
    EXPECT_EQ(session.runCommand(), RunCommand::ResistanceOnly);
    EXPECT_FALSE(session.startMeasurement()) << "one is in progress";
    EXPECT_EQ(session.runCommand(), RunCommand::ResistanceOnly);
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[0], "refused: " + tooShort.error());
    EXPECT_EQ(recorder.seen[1], "started");
    EXPECT_THAT(recorder.seen[2], ::testing::StartsWith("refused: "));

    session.deviceScanFinished(false);
    endRun(RunCommand::Finished);
    recorder.seen.clear();
    EXPECT_FALSE(session.startMeasurement());
    EXPECT_THAT(recorder.seen, ElementsAre("refused: No instrument is connected."));
}

// Every report of the run reaches an observer once, through the one
// interface, with the session's own news in between.
TEST_F(RunSessionTest, TheRunsReportsReachEachObserverOnce) {
    session.addObserver(&recorder);  // a second time: still told once
    connect();
    ASSERT_TRUE(session.startMeasurement());
    worker.ambient = 22.5;
    session.presenter().syncShowAmbient(worker);
    worker.polarity = 1;
    session.presenter().syncShowResults(worker);
    session.presenter().syncHistoryHook(worker);
    endRun(RunCommand::Finished);
    EXPECT_DOUBLE_EQ(session.ambient(), 22.5);
    EXPECT_THAT(recorder.seen,
                ElementsAre("started", "ambient 22.500000", "results 1", "history step", "ended -1"));
}

TEST_F(RunSessionTest, ToolReachesTheWorkerAndTheAuxiliaryOutputOnlyWhenConnectedAndIdle) {
    session.selectTool(Tool::Fan);
    EXPECT_EQ(session.tools().tool(), Tool::Fan);
    EXPECT_EQ(session.runCommand(), RunCommand::Idle) << "no instrument: nothing to switch";

    session.deviceScanFinished(true);
    session.selectTool(Tool::Heater);
    EXPECT_EQ(session.runCommand(), RunCommand::AuxiliaryOff);
    session.selectTool(Tool::Fan);
    EXPECT_EQ(session.runCommand(), RunCommand::AuxiliaryOn);

    ASSERT_TRUE(session.startMeasurement());
    session.selectTool(Tool::None);
    EXPECT_EQ(session.runCommand(), RunCommand::Measure) << "a run's command is not replaced";
    EXPECT_EQ(session.tools().tool(), Tool::None);
    EXPECT_THAT(recorder.seen, ElementsAre("tool 2", "connected", "tool 1", "tool 2", "started", "tool 0"));
}

TEST_F(RunSessionTest, AToolChosenDuringTheScanIsSwitchedWhenTheInstrumentIsFound) {
    struct Case {
        Tool atScan, chosen;
        bool found;
        RunCommand expected;
    } const cases[] = {
        {Tool::None, Tool::Fan, true, RunCommand::AuxiliaryOn},
        {Tool::Fan, Tool::Heater, true, RunCommand::AuxiliaryOff},
        {Tool::Heater, Tool::None, true, RunCommand::Idle},  // the output was off and stays off
        {Tool::None, Tool::Fan, false, RunCommand::Idle},    // nothing found, nothing to switch
    };
    for (const Case& c : cases) {
        RunSession fresh{NumberFormat::invariant()};
        fresh.selectTool(c.atScan);
        fresh.deviceScanStarted();
        fresh.selectTool(c.chosen);
        fresh.deviceScanFinished(c.found);
        EXPECT_EQ(fresh.runCommand(), c.expected) << toolCode(c.atScan) << " -> " << toolCode(c.chosen);
        EXPECT_EQ(fresh.deviceConnected(), c.found);
    }
}

TEST_F(RunSessionTest, FlagsNotifyOnlyOnChange) {
    session.setCoolerMode(CoolerMode::SingleStage);  // already so
    session.setCoolerMode(CoolerMode::TwoStage);
    bool thermostatOwnerInUse = false;
    session.setThermostatInUseSource([&] { return thermostatOwnerInUse; });
    thermostatOwnerInUse = true;
    session.thermostatInUseMayHaveChanged();
    session.thermostatInUseMayHaveChanged();
    session.setSetPointRunActive(true);
    session.setSetPointRunActive(false);
    EXPECT_EQ(session.coolerMode(), CoolerMode::TwoStage);
    EXPECT_TRUE(session.thermostatInUse());
    EXPECT_THAT(recorder.seen, ElementsAre("mode 2", "thermostat on", "set-point run", "no set-point run"));
}

// The thermostat side owns whether it is in use: the session asks it, so
// what the session answers follows the owner at once, before any refresh
// tells the observers.
TEST_F(RunSessionTest, ThermostatInUseIsTheOwnersValueWithoutRefresh) {
    EXPECT_FALSE(session.thermostatInUse()) << "no owner yet";
    bool ownerInUse = false;
    session.setThermostatInUseSource([&] { return ownerInUse; });
    for (const bool value : {true, false, true}) {
        ownerInUse = value;
        EXPECT_EQ(session.thermostatInUse(), value);
    }
    EXPECT_THAT(recorder.seen, IsEmpty()) << "observers hear only when told the value may have changed";
    session.thermostatInUseMayHaveChanged();
    ownerInUse = false;
    session.thermostatInUseMayHaveChanged();
    EXPECT_THAT(recorder.seen, ElementsAre("thermostat on", "thermostat off"));
    session.setThermostatInUseSource({});
    ownerInUse = true;
    EXPECT_FALSE(session.thermostatInUse()) << "the owner gone";
}

// The fan's time belongs to the tool properties: each run asks for it as it
// starts and keeps that answer for the worker until it ends.
TEST_F(RunSessionTest, TheFanTimeIsAskedOfItsOwnerAsEachRunStarts) {
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), ToolSettings::kDefaultFanStabilisationSec);
    int ownerSeconds = 8;
    session.setFanSecondsSource([&] { return ownerSeconds; });
    ownerSeconds = 42;
    connect();
    ASSERT_TRUE(session.startMeasurement());
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), 42);
    ownerSeconds = 100;
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), 42) << "the run keeps the time it started with";
    endRun(RunCommand::ErrorSc);
    ASSERT_TRUE(session.startMeasurement());
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), 100);
}

// The set-point run's owner (the thermostat binding): a cancel reaching it
// ends its run, and the run's end clears the active flag.
class SetPointRunOwner final : public RunSessionObserver {
public:
    explicit SetPointRunOwner(RunSession& session) : session_(session) {}
    void setPointRunCancelled() override {
        ++cancels;
        session_.setSetPointRunActive(false);
    }
    int cancels = 0;

private:
    RunSession& session_;
};

TEST_F(RunSessionTest, CancelEndsAnActiveSetPointRunForEveryObserver) {
    SetPointRunOwner owner(session);
    Recorder other;
    session.addObserver(&owner);
    session.addObserver(&other);
    session.requestCancel();
    EXPECT_EQ(session.runCommand(), RunCommand::Cancel);
    EXPECT_THAT(recorder.seen, IsEmpty());
    EXPECT_EQ(owner.cancels, 0) << "no run to cancel";

    session.setSetPointRunActive(true);
    recorder.seen.clear();
    other.seen.clear();
    session.requestCancel();
    EXPECT_EQ(owner.cancels, 1);
    EXPECT_FALSE(session.setPointRunActive());
    EXPECT_EQ(session.runCommand(), RunCommand::Cancel);
    EXPECT_THAT(recorder.seen, ElementsAre("set-point run cancelled", "no set-point run"));
    // An observer after the owner hears the flag cleared from inside the
    // cancel notification: each once, in either order.
    EXPECT_THAT(other.seen, UnorderedElementsAre("set-point run cancelled", "no set-point run"));
    session.removeObserver(&owner);
    session.removeObserver(&other);
}

// Only the run's owner writes the flag: a cancel tells it, nothing else
// clears it behind the owner's back.
TEST_F(RunSessionTest, CancelLeavesTheActiveFlagToTheRunsOwner) {
    session.setSetPointRunActive(true);
    recorder.seen.clear();
    session.requestCancel();
    EXPECT_TRUE(session.setPointRunActive());
    EXPECT_THAT(recorder.seen, ElementsAre("set-point run cancelled"));
}

class SetPointSide final : public SetPointRunStart {
public:
    bool startFromMeasure() override {
        ++presses;
        return takes;
    }
    int presses = 0;
    bool takes = true;
};

// The Measure button: the set-point run takes the press first with
// the fan tool only; otherwise the press starts a measurement, and during
// one asks before it cancels.
TEST_F(RunSessionTest, TheMeasurePressStartsOrCancelsUnlessTheSetPointRunTakesItWithTheFan) {
    connect();
    SetPointSide setPointSide;
    int questions = 0;
    bool answer = false;
    const auto confirm = [&] {
        ++questions;
        return answer;
    };
    session.setSetPointRunStart(&setPointSide);
    session.selectTool(Tool::Fan);
    session.pressMeasure(confirm);
    EXPECT_EQ(setPointSide.presses, 1);
    EXPECT_FALSE(session.runInProgress()) << "the set-point run took the press";

    setPointSide.takes = false;
    session.pressMeasure(confirm);
    EXPECT_EQ(setPointSide.presses, 2);
    EXPECT_TRUE(session.runInProgress()) << "the set-point run left the press to the ordinary action";

    session.selectTool(Tool::Heater);
    session.pressMeasure(confirm);
    EXPECT_EQ(setPointSide.presses, 2) << "without the fan the set-point run is not asked";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(session.runCommand(), RunCommand::Measure) << "answered no: the run goes on";
    answer = true;
    session.pressMeasure(confirm);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(session.runCommand(), RunCommand::Cancel);
    EXPECT_THAT(recorder.seen, ElementsAre("tool 2", "started", "tool 1"));
}

TEST_F(RunSessionTest, ObserversComeAndGo) {
    Recorder second;
    session.addObserver(&second);
    session.addObserver(&second);  // once only
    session.setCoolerMode(CoolerMode::TwoStage);
    session.removeObserver(&recorder);
    session.setCoolerMode(CoolerMode::SingleStage);
    worker.ambient = 20.0;
    session.presenter().syncShowAmbient(worker);
    EXPECT_THAT(recorder.seen, ElementsAre("mode 2"));
    EXPECT_THAT(second.seen, ElementsAre("mode 2", "mode 0", "ambient 20.000000"));
}

}  // namespace
}  // namespace zm
