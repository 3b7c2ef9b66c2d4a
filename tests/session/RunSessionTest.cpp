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
    void measureActionRequested() override { seen.push_back("measure action"); }
    std::vector<std::string> seen;
};

class RunSessionTest : public ::testing::Test {
protected:
    RunSession session{NumberFormat::invariant()};
    Recorder recorder;
    WorkerData worker;

    void SetUp() override { session.addObserver(&recorder); }

    // The worker's end of a run: the state report of a final state.
    void endRun(RunCommand state) {
        worker.state = state;
        session.presenter().syncStateChanged(worker);
    }
};

TEST_F(RunSessionTest, RunInProgressFromMeasureUntilTheFinalStateReport) {
    EXPECT_FALSE(session.runInProgress());
    MeasurementInputs inputs;
    inputs.measuringTime = 5;
    session.startMeasure(inputs, false);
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

TEST_F(RunSessionTest, ResistanceModeRequestsResistanceOnly) {
    session.startMeasure({}, true);
    EXPECT_EQ(session.runCommand(), RunCommand::ResistanceOnly);
}

TEST_F(RunSessionTest, ResultsAndAmbientReachTheObservers) {
    bool ownHookRan = false;
    RunHooks hooks;
    hooks.ambientUpdated = [&](double) {
        ownHookRan = true;
        return Outcome::success();
    };
    session.setRunHooks(std::move(hooks));
    worker.ambient = 22.5;
    session.presenter().syncShowAmbient(worker);
    worker.polarity = 1;
    session.presenter().syncShowResults(worker);
    EXPECT_TRUE(ownHookRan) << "the window's own hook still runs";
    EXPECT_DOUBLE_EQ(session.ambient(), 22.5);
    EXPECT_THAT(recorder.seen, ElementsAre("ambient 22.500000", "results 1"));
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

    session.startMeasure({}, false);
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
    MeasurementInputs inputs;
    inputs.measuringTime = 5;
    session.startMeasure(inputs, false);
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), 42);
    ownerSeconds = 100;
    EXPECT_EQ(session.tools().fanStabilisationSec.load(), 42) << "the run keeps the time it started with";
    endRun(RunCommand::ErrorSc);
    session.startMeasure(inputs, false);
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

class Route final : public MeasurePressRoute {
public:
    bool takeMeasurePress() override {
        ++presses;
        return takes;
    }
    int presses = 0;
    bool takes = true;
};

TEST_F(RunSessionTest, TheMeasurePressGoesThroughTheRouteWithTheFanOnly) {
    Route route;
    EXPECT_FALSE(session.routeMeasurePress()) << "no route";
    session.setMeasurePressRoute(&route);
    session.selectTool(Tool::Heater);
    EXPECT_FALSE(session.routeMeasurePress());
    EXPECT_EQ(route.presses, 0);
    session.selectTool(Tool::Fan);
    EXPECT_TRUE(session.routeMeasurePress());
    route.takes = false;
    EXPECT_FALSE(session.routeMeasurePress()) << "the route falls back to the ordinary action";
    EXPECT_EQ(route.presses, 2);
}

TEST_F(RunSessionTest, ObserversComeAndGo) {
    Recorder second;
    session.addObserver(&second);
    session.addObserver(&second);  // once only
    session.requestMeasureAction();
    session.removeObserver(&recorder);
    session.requestMeasureAction();
    EXPECT_THAT(recorder.seen, ElementsAre("measure action"));
    EXPECT_THAT(second.seen, ElementsAre("measure action", "measure action"));
}

}  // namespace
}  // namespace zm
