// A set-point run measuring as zmeter-cli sweep does (through the run
// presenter alone) and as the desktop does (through the run session, whose
// runEnded tells the measurement how it ended): the run sees each
// measurement's end exactly once, on its next tick; no hook of the presenter
// moves it on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "RunFakes.h"
#include "session/RunSession.h"
#include "setpointlink/PresenterMeasurement.h"
#include "setpointlink/SessionMeasurement.h"

namespace zm::setpoint::test {
namespace {

enum class Through { Presenter, Session };

// Writes down why the session refused a measurement.
struct Refusals final : RunSessionObserver {
    void measurementRefused(const std::string& why) override { seen.push_back(why); }
    std::vector<std::string> seen;
};

struct MeasuringBench {
    MeasuringBench(Through through, std::vector<double> setPoints)
        : measurement(through == Through::Session
                          ? std::unique_ptr<RunMeasurement>(std::make_unique<SessionMeasurement>(session))
                          : std::make_unique<PresenterMeasurement>(presenter)),
          run{table, thermostat, *measurement, clock} {
        table.load(setPoints);
        session.selectTool(Tool::Fan);
        session.addObserver(&refusals);
        session.setMeasurementSource([this] { return request; });
        session.deviceScanFinished(true);
        run.setObserver(&observer);
    }
    void runFor(Ms span, const std::function<bool()>& until = {}) { tickRun(clock, thermostat, run, span, until); }
    // The worker's report of a final state.
    void endMeasurement(RunCommand state) {
        worker.state = state;
        presenter.syncStateChanged(worker);
    }

    ManualClock clock;
    SetPointTable table;
    FakeThermostat thermostat{clock};
    RunSession session{NumberFormat::invariant()};
    RunPresenter& presenter = session.presenter();
    Refusals refusals;
    MeasurementRequest request{.inputs = {.measuringTime = 5}};
    std::unique_ptr<RunMeasurement> measurement;
    RecordingObserver observer;
    SetPointRun run;
    WorkerData worker;
};

class MeasuringRun : public ::testing::TestWithParam<Through> {};

TEST_P(MeasuringRun, TheRunSeesEachMeasurementsEndOnceByItself) {
    MeasuringBench b(GetParam(), {25.0, 30.0});
    ASSERT_TRUE(b.run.startRun());
    b.runFor(10min, [&] { return b.presenter.measurementInProgress(); });
    ASSERT_TRUE(b.presenter.measurementInProgress());
    ASSERT_EQ(b.observer.count(RunEventKind::MeasurementStarted), 1u);

    // Ticks while the measurement runs do not end it.
    b.runFor(5s);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 0u);
    EXPECT_EQ(b.run.phase(), RunPhase::Measuring);

    b.endMeasurement(RunCommand::Finished);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 0u) << "the end waits for the run's tick";
    b.runFor(1s);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 1u);
    EXPECT_TRUE(b.table.rows()[0].measured);
    // The worker's final state stays, report after report: still one end.
    b.endMeasurement(RunCommand::Finished);
    b.runFor(3s);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 1u);
    EXPECT_EQ(b.run.requestedSetPoint(), 30.0);

    // The second set point's measurement ends the run.
    b.runFor(10min, [&] { return b.presenter.measurementInProgress(); });
    ASSERT_TRUE(b.presenter.measurementInProgress());
    b.endMeasurement(RunCommand::ErrorSt);
    b.runFor(2s);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 2u);
    EXPECT_EQ(b.observer.events[b.observer.events.size() - 2].finalState, runCode(RunCommand::ErrorSt));
    EXPECT_EQ(b.observer.count(RunEventKind::Finished), 1u);
    EXPECT_FALSE(b.run.active());
}

INSTANTIATE_TEST_SUITE_P(Through, MeasuringRun, ::testing::Values(Through::Presenter, Through::Session),
                         [](const auto& info) { return info.param == Through::Session ? "Session" : "Presenter"; });

// On the desktop the run's measurement starts as Measure does: with the
// main window's inputs, and refused with a reason for the operator when
// the fit could not use it. The run then stops instead of waiting forever.
TEST(MeasuringRunThroughTheSession, AMeasurementTheSessionRefusesStopsTheRun) {
    MeasuringBench b(Through::Session, {25.0});
    b.request.inputs.measuringTime = 0;
    ASSERT_TRUE(b.run.startRun());
    b.runFor(10min, [&] { return !b.run.active(); });
    EXPECT_FALSE(b.run.active());
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementStarted), 1u);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementNotStarted), 1u);
    EXPECT_FALSE(b.session.runInProgress());
    EXPECT_THAT(b.refusals.seen, ::testing::ElementsAre(::testing::HasSubstr("measuring time is too short")));
}

}  // namespace
}  // namespace zm::setpoint::test
