// A set-point run measuring through the run presenter, as the desktop and
// zmeter-cli sweep do: the run sees each measurement's end by itself (the
// presenter no longer reports a measurement in progress), exactly once, on
// its next tick; no hook of the presenter moves it on.
#include <gtest/gtest.h>

#include "RunFakes.h"
#include "engine/ToolSettings.h"
#include "session/RunPresenter.h"
#include "setpointlink/PresenterMeasurement.h"

namespace zm::setpoint::test {
namespace {

struct PresenterBench {
    explicit PresenterBench(std::vector<double> setPoints) {
        table.load(setPoints);
        tools.activeTool = Tool::Fan;
        run.setObserver(&observer);
    }
    void runFor(Ms span, const std::function<bool()>& until = {}) {
        const auto end = clock.now() + span;
        while (clock.now() < end) {
            clock.advance(100ms);
            thermostat.update();
            run.onTick();
            if (until && until()) return;
        }
    }
    // The worker's report of a final state.
    void endMeasurement(RunCommand state) {
        worker.state = state;
        presenter.syncStateChanged(worker);
    }

    ManualClock clock;
    SetPointTable table;
    FakeThermostat thermostat{clock};
    ToolSettings tools;
    RunPresenter presenter{NumberFormat::invariant(), tools};
    PresenterMeasurement measurement{presenter};
    RecordingObserver observer;
    SetPointRun run{table, thermostat, measurement, clock};
    WorkerData worker;
};

TEST(PresenterRun, TheRunSeesEachMeasurementsEndOnceByItself) {
    PresenterBench b({25.0, 30.0});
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

}  // namespace
}  // namespace zm::setpoint::test
