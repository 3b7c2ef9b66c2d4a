// Whole set-point runs on a manual clock: a thermostat that approaches its
// set point at 0.5 °C/s, measurements of 20 s, the clock moved in 100 ms
// steps with the run ticked after each.
#include <gtest/gtest.h>

#include "RunFakes.h"

namespace zm::setpoint::test {
namespace {

using Commands = std::vector<std::string>;

bool measured(const RunBench& b, std::size_t n) { return b.measurement.starts.size() >= n; }

// The settle time belongs to the tool properties: the run asks for it as it
// starts and keeps that answer until it ends.
TEST(SetPointRun, TheSettleTimeIsAskedOfItsOwnerAsTheRunStarts) {
    RunBench b({25, 50});
    int ownerSeconds = 30;
    b.run.setSettleSecondsSource([&] { return ownerSeconds; });
    ownerSeconds = 12;
    ASSERT_TRUE(b.run.startRun());
    EXPECT_EQ(b.run.settleSeconds(), 12);
    ownerSeconds = 99;
    b.runFor(1min, [&] { return b.run.phase() == RunPhase::Settling; });
    ASSERT_EQ(b.run.phase(), RunPhase::Settling);
    EXPECT_EQ(b.run.settleSeconds(), 12) << "an edit during the run counts from the next one";
    int held = 0;
    while (b.run.phase() == RunPhase::Settling && held < 200) {
        b.runFor(1s);
        ++held;
    }
    EXPECT_EQ(b.run.phase(), RunPhase::Measuring);
    EXPECT_EQ(held, 12);
}

TEST(SetPointRun, ApproachReachedSettledMeasuredThenTheNextSetPoint) {
    RunBench b({25, 50});
    b.run.setSettleSeconds(30);
    ASSERT_TRUE(b.run.startRun());
    EXPECT_TRUE(b.run.active());
    EXPECT_EQ(b.thermostat.commands, (Commands{"08 25.00", "06 1"}));
    EXPECT_EQ(b.table.rows()[0].startDistanceMilli, 5000);  // sent from 20 °C
    EXPECT_EQ(b.run.phase(), RunPhase::Approaching);
    EXPECT_EQ(b.run.requestedSetPoint(), 25.0);

    b.runFor(5min, [&] { return measured(b, 1); });
    ASSERT_TRUE(measured(b, 1));
    ASSERT_TRUE(b.thermostat.bitSince.has_value());
    // Bit 0x100 for more than 30 whole seconds makes the set point reached;
    // the measurement starts once that has held for more than 30 ticks.
    const auto bitToMeasure = msSince(*b.thermostat.bitSince, b.measurement.starts[0]);
    EXPECT_GE(bitToMeasure, 61'000);
    EXPECT_LE(bitToMeasure, 62'000);
    EXPECT_EQ(b.run.phase(), RunPhase::Measuring);
    const SetPointRow first = b.table.rows()[0];
    EXPECT_TRUE(first.setPointReached);
    EXPECT_TRUE(first.measurementStarted);
    EXPECT_FALSE(first.measured);
    EXPECT_EQ(first.distanceMilli, 0);
    EXPECT_EQ(b.table.current(), 0u);

    // The measurement takes 20 s; the next second the run goes on.
    b.runFor(5min, [&] { return b.thermostat.count("08 50.00") > 0; });
    const auto endToNext = b.nowMs() - b.ms(b.measurement.starts[0]);
    EXPECT_GE(endToNext, 20'000);
    EXPECT_LE(endToNext, 21'500);
    EXPECT_TRUE(b.table.rows()[0].measured);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 0);
    EXPECT_EQ(b.table.current(), 1u);
    EXPECT_EQ(b.table.rows()[1].startDistanceMilli, 25000);
    EXPECT_EQ(b.run.settleCount(), 0);

    b.runFor(10min, [&] { return !b.run.active(); });
    ASSERT_FALSE(b.run.active());
    EXPECT_EQ(b.measurement.starts.size(), 2u);
    EXPECT_EQ(b.thermostat.commands, (Commands{"08 25.00", "06 1", "08 50.00", "06 1", "06 0"}));
    for (const SetPointRow& r : b.table.rows()) {
        EXPECT_TRUE(r.measurementStarted);
        EXPECT_TRUE(r.measured);
        EXPECT_EQ(r.distanceMilli, 0);
    }
    EXPECT_EQ(b.run.phase(), RunPhase::Idle);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 2u);
    EXPECT_EQ(b.observer.count(RunEventKind::Finished), 1u);
    EXPECT_GT(b.observer.stateChanges, 0);
}

// The run goes through the table as it was loaded: the settings file's
// lines and the sweep's list alike are run as written, not sorted.
TEST(SetPointRun, SetPointsAreRunInTheOrderTheTableWasLoaded) {
    RunBench b({30, 22, 26});
    b.run.setSettleSeconds(5);
    ASSERT_TRUE(b.run.startRun());
    b.runFor(30min, [&] { return !b.run.active(); });
    ASSERT_FALSE(b.run.active());
    Commands setPoints;
    for (const std::string& c : b.thermostat.commands)
        if (c.rfind("08 ", 0) == 0) setPoints.push_back(c);
    EXPECT_EQ(setPoints, (Commands{"08 30.00", "08 22.00", "08 26.00"}));
    EXPECT_EQ(b.measurement.starts.size(), 3u);
}

// Any second without the set point reached starts the settle count again.
TEST(SetPointRun, ASecondWithoutTheSetPointReachedStartsTheSettleCountAgain) {
    struct Case {
        const char* name;
        std::function<void(FakeThermostat&)> upset, release;
        std::int64_t minimumAfterRelease;  // ms from release to the measurement
    } cases[] = {
        // The link reports the set point stale for a moment.
        {"stale", [](FakeThermostat& t) { t.isStale = true; }, [](FakeThermostat& t) { t.isStale = false; }, 30'000},
        // The temperature leaves the set point: bit 0x100 clears and needs
        // another 30 s, then the settle time follows.
        {"disturbed", [](FakeThermostat& t) { t.disturb(0.2); }, [](FakeThermostat&) {}, 60'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench b({25});
        ASSERT_TRUE(b.run.startRun());
        b.runFor(5min, [&] { return b.run.phase() == RunPhase::Settling; });
        ASSERT_EQ(b.run.phase(), RunPhase::Settling);
        b.runFor(20s);
        ASSERT_TRUE(b.measurement.starts.empty());
        c.upset(b.thermostat);
        b.runFor(1500ms);
        c.release(b.thermostat);
        const auto released = b.nowMs();
        b.runFor(5min, [&] { return measured(b, 1); });
        ASSERT_TRUE(measured(b, 1));
        EXPECT_GE(b.ms(b.measurement.starts[0]) - released, c.minimumAfterRelease);
        EXPECT_LE(b.ms(b.measurement.starts[0]) - released, c.minimumAfterRelease + 3'000);
    }
}

TEST(SetPointRun, OneRowEndsAfterItsMeasurementWithTheRegulationStopped) {
    struct Case {
        int ignoredStops;
        std::size_t stopsSent;
    } cases[] = {{0, 1}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoredStops);
        RunBench b({25});
        b.thermostat.ignoreStops = c.ignoredStops;
        ASSERT_TRUE(b.run.startRun());
        b.runFor(10min, [&] { return !b.run.active(); });
        ASSERT_FALSE(b.run.active());
        const auto finished = b.nowMs();
        EXPECT_EQ(b.measurement.starts.size(), 1u);
        EXPECT_LE(finished - b.ms(b.measurement.starts[0]), 21'500);
        EXPECT_EQ(b.thermostat.commands.back(), "06 0");
        EXPECT_TRUE(b.table.rows()[0].measured);
        // Still regulating after the stop: looked at again after 2 s.
        EXPECT_EQ(b.run.cancelAvailable(), c.ignoredStops > 0);
        b.runFor(3s);
        EXPECT_EQ(b.thermostat.count("06 0"), c.stopsSent);
        EXPECT_FALSE(b.thermostat.running());
        EXPECT_FALSE(b.run.cancelAvailable());
        b.runFor(2min);
        EXPECT_EQ(b.measurement.starts.size(), 1u);
        EXPECT_EQ(b.thermostat.count("06 0"), c.stopsSent);
        // Measure may start a new run.
        EXPECT_TRUE(b.run.startRun());
    }
}

TEST(SetPointRun, CancelWhileApproachingStopsTheRegulationAndLeavesTheRows) {
    RunBench b({25, 50});
    // The thermostat keeps regulating after the stop: the rows must not
    // follow it any more.
    b.thermostat.ignoreStops = 1;
    ASSERT_TRUE(b.run.startRun());
    b.runFor(5s);
    const std::vector<SetPointRow> before = b.table.rows();
    ASSERT_LT(before[0].distanceMilli, 5000);  // tracked while approaching
    b.run.cancel();
    EXPECT_FALSE(b.run.active());
    EXPECT_EQ(b.run.phase(), RunPhase::Idle);
    EXPECT_EQ(b.thermostat.commands.back(), "06 0");
    EXPECT_TRUE(b.observer.questions.empty());
    EXPECT_EQ(b.observer.count(RunEventKind::Cancelled), 1u);

    b.runFor(3min);
    EXPECT_EQ(b.thermostat.temp, 25.0);  // it did get there
    EXPECT_EQ(b.table.rows(), before);
    EXPECT_TRUE(b.measurement.starts.empty());
    EXPECT_EQ(b.thermostat.count("08 50.00"), 0u);

    // The next run starts from the first row with every row new.
    b.table.setCurrent(1);
    ASSERT_TRUE(b.run.startRun());
    EXPECT_EQ(b.table.current(), 0u);
    EXPECT_EQ(b.thermostat.count("08 25.00"), 2u);
    EXPECT_EQ(b.table.rows()[1], SetPointRow{.setPoint = 50});
}

TEST(SetPointRun, CancelWhileMeasuringAsksAndNoSetPointFollows) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        RunBench b({25, 50});
        b.observer.answer = yes;
        ASSERT_TRUE(b.run.startRun());
        b.runFor(5min, [&] { return measured(b, 1); });
        b.runFor(5s);
        ASSERT_TRUE(b.measurement.inProgress());
        b.run.cancel();
        EXPECT_EQ(b.observer.questions, std::vector<std::string>{"Are you sure?"});
        EXPECT_EQ(b.measurement.cancels, yes ? 1 : 0);
        EXPECT_EQ(b.measurement.inProgress(), !yes);
        EXPECT_FALSE(b.run.active());
        EXPECT_EQ(b.thermostat.commands.back(), "06 0");

        b.runFor(3min);
        EXPECT_FALSE(b.measurement.inProgress());
        EXPECT_EQ(b.thermostat.count("08 50.00"), 0u);
        EXPECT_EQ(b.measurement.starts.size(), 1u);
        EXPECT_TRUE(b.table.rows()[0].measurementStarted);
        EXPECT_FALSE(b.table.rows()[0].measured);
        EXPECT_EQ(b.table.current(), 0u);
        EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 0u);
    }
}

TEST(SetPointRun, AnUnconfirmedSetPointIsSentOnceMore) {
    struct Case {
        const char* name;
        std::size_t refusedRow;  // the row whose set point goes unconfirmed
        int refusals;
        const char* command;
        std::size_t measurements;  // within the walk
    } cases[] = {
        {"first row, once", 0, 1, "08 25.00", 2},
        {"next row, once", 1, 1, "08 50.00", 2},
        // Never confirmed: the thermostat stays at its old set point, which it
        // reports reached; that is not this row's set point, so the run waits.
        {"first row, twice", 0, 2, "08 25.00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench b({25, 50});
        b.thermostat.regulating = true;  // held at 20 °C, reached
        b.runFor(40s);
        ASSERT_TRUE(b.thermostat.setPointReached());
        if (c.refusedRow == 0) b.thermostat.refuseSetPoints = c.refusals;
        ASSERT_TRUE(b.run.startRun());
        if (c.refusedRow == 1) {
            b.runFor(5min, [&] { return measured(b, 1); });
            b.thermostat.refuseSetPoints = c.refusals;
        }
        b.runFor(10min, [&] { return !b.run.active(); });
        EXPECT_EQ(b.thermostat.count(c.command), 2u);
        EXPECT_EQ(b.observer.count(RunEventKind::SetPointNotConfirmed), static_cast<std::size_t>(c.refusals));
        EXPECT_EQ(b.measurement.starts.size(), c.measurements);
        if (c.measurements == 0) {
            EXPECT_TRUE(b.run.active());
            EXPECT_EQ(b.run.phase(), RunPhase::Approaching);
            EXPECT_EQ(b.thermostat.count("06 1"), 0u);
            EXPECT_FALSE(b.table.rows()[0].setPointReached);
        }
    }
}

TEST(SetPointRun, LocalModeSendsNoSetPointAndWaitsForPcControl) {
    RunBench b({25});
    b.thermostat.local = true;
    b.thermostat.regulating = true;  // held at its own set point from the panel
    ASSERT_TRUE(b.run.startRun());
    EXPECT_TRUE(b.thermostat.commands.empty());
    EXPECT_EQ(b.run.phase(), RunPhase::WaitingForPcMode);
    EXPECT_EQ(b.observer.count(RunEventKind::WaitingForPcMode), 1u);

    b.runFor(3min);
    EXPECT_TRUE(b.thermostat.setPointReached());  // its own set point, not ours
    EXPECT_TRUE(b.thermostat.commands.empty());
    EXPECT_TRUE(b.measurement.starts.empty());
    EXPECT_TRUE(b.run.active());

    // The operator presses "F2": the set point goes out within a second.
    b.thermostat.local = false;
    b.runFor(1100ms);
    EXPECT_EQ(b.thermostat.commands, (Commands{"08 25.00", "06 1"}));
    EXPECT_EQ(b.run.phase(), RunPhase::Approaching);
    b.runFor(10min, [&] { return !b.run.active(); });
    EXPECT_EQ(b.measurement.starts.size(), 1u);
    EXPECT_TRUE(b.table.rows()[0].measured);
}

TEST(SetPointRun, AMeasurementEndingInAnErrorStateStillCompletesItsSetPoint) {
    RunBench b({25, 50});
    b.measurement.endState = -3;
    ASSERT_TRUE(b.run.startRun());
    b.runFor(5min, [&] { return b.thermostat.count("08 50.00") > 0; });
    EXPECT_TRUE(b.table.rows()[0].measured);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 0);
    EXPECT_EQ(b.table.current(), 1u);
    ASSERT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 1u);
    for (const RunEvent& e : b.observer.events)
        if (e.kind == RunEventKind::MeasurementEnded) {
            EXPECT_EQ(e.finalState, -3);
            EXPECT_EQ(e.row, 0u);
            EXPECT_EQ(e.setPoint, 25.0);
        }
    b.runFor(10min, [&] { return !b.run.active(); });
    EXPECT_EQ(b.measurement.starts.size(), 2u);
    EXPECT_TRUE(b.table.rows()[1].measured);
}

TEST(SetPointRun, AMeasurementThatCannotStartStopsTheRun) {
    RunBench b({25, 50});
    b.measurement.failStart = true;
    ASSERT_TRUE(b.run.startRun());
    b.runFor(5min, [&] { return !b.run.active(); });
    EXPECT_FALSE(b.run.active());
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementNotStarted), 1u);
    EXPECT_EQ(b.thermostat.commands.back(), "06 0");
    EXPECT_FALSE(b.table.rows()[0].measurementStarted);
    EXPECT_EQ(b.thermostat.count("08 50.00"), 0u);
}

TEST(SetPointRun, TheOwnerMayReportTheEndAtOnce) {
    RunBench b({25, 50});
    b.run.nextSetPoint();  // no run: nothing
    ASSERT_TRUE(b.run.startRun());
    b.run.nextSetPoint();  // approaching, no measurement: nothing
    EXPECT_EQ(b.table.current(), 0u);
    EXPECT_FALSE(b.table.rows()[0].measured);

    b.runFor(5min, [&] { return measured(b, 1); });
    b.clock.advance(b.measurement.duration);  // the end, reported before any tick
    b.run.nextSetPoint();
    EXPECT_TRUE(b.table.rows()[0].measured);
    EXPECT_EQ(b.thermostat.count("08 50.00"), 1u);
    b.run.nextSetPoint();  // a second report of the same end
    b.runFor(3s);
    EXPECT_EQ(b.table.current(), 1u);
    EXPECT_FALSE(b.table.rows()[1].measured);
    EXPECT_EQ(b.thermostat.count("08 50.00"), 1u);
    EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), 1u);
}

TEST(SetPointRun, ANewRunCountsItsSettleTimeFromZero) {
    RunBench b({25});
    ASSERT_TRUE(b.run.startRun());
    b.runFor(10min, [&] { return !b.run.active(); });
    ASSERT_EQ(b.measurement.starts.size(), 1u);
    // The thermostat still stands at 25 °C with the set point reached.
    b.thermostat.ignoreStops = 1;
    b.thermostat.regulating = true;
    b.runFor(40s);
    ASSERT_TRUE(b.thermostat.setPointReached());
    ASSERT_TRUE(b.run.startRun());
    const auto restarted = b.nowMs();
    b.runFor(5min, [&] { return measured(b, 2); });
    ASSERT_EQ(b.measurement.starts.size(), 2u);
    EXPECT_GE(b.ms(b.measurement.starts[1]) - restarted, 30'000);
}

TEST(SetPointRun, RowsFollowTheTemperatureWhileTracked) {
    RunBench b({25});
    b.thermostat.ratePerSecond = 0;  // the temperature moves only when told
    ASSERT_TRUE(b.run.startRun());
    b.runFor(1500ms);
    EXPECT_EQ(b.table.rows()[0].startDistanceMilli, 5000);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 5000);

    b.thermostat.temp = 22.3456;
    b.runFor(1s);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 2654);
    EXPECT_EQ(progressBar(b.table.rows()[0])->percent, 47);

    // Nothing changed: no repaint.
    const int repaints = b.observer.rowChanges;
    b.runFor(5s);
    EXPECT_EQ(b.observer.rowChanges, repaints);

    // Old values of a link that gets no answer are not tracked.
    b.thermostat.isStale = true;
    b.thermostat.temp = 24.0;
    b.runFor(2s);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 2654);
    b.thermostat.isStale = false;
    b.runFor(1s);
    EXPECT_EQ(b.table.rows()[0].distanceMilli, 1000);
    EXPECT_GT(b.observer.rowChanges, repaints);
}

TEST(SetPointRun, StartNeedsRowsAndNoRunActive) {
    RunBench empty({});
    EXPECT_FALSE(empty.run.startRun());
    EXPECT_FALSE(empty.run.active());
    EXPECT_TRUE(empty.thermostat.commands.empty());

    RunBench b({25});
    ASSERT_TRUE(b.run.startRun());
    EXPECT_FALSE(b.run.startRun());
    EXPECT_EQ(b.thermostat.count("08 25.00"), 1u);
}

TEST(SetPointRun, ResultsAreEmptiedWhenARunStarts) {
    RunBench b({25});
    const ChannelFigures figures[] = {{3, 1.5, 60, 0.7, 10}, {4, 1.6, 61, 0.71, 10.5}};
    for (int i = 0; i < 3; ++i) b.run.addResults(20 + i, figures);
    EXPECT_EQ(b.run.results().rows().size(), 6u);
    EXPECT_TRUE(b.run.reportAvailable());
    EXPECT_EQ(b.observer.resultChanges, 3);

    ASSERT_TRUE(b.run.startRun());
    EXPECT_TRUE(b.run.results().rows().empty());
    EXPECT_FALSE(b.run.reportAvailable());
    EXPECT_EQ(b.observer.resultChanges, 4);
    EXPECT_EQ(b.run.results().enabledChannels(), (std::vector<int>{3, 4}));
}

TEST(SetPointRun, MeasurePressWithTheFan) {
    struct Case {
        bool inUse, active, ready, visible;
        MeasurePress press;
    } cases[] = {
        {true, false, true, true, MeasurePress::StartRun},
        {true, false, false, true, MeasurePress::Measure},
        {true, true, true, true, MeasurePress::Measure},
        {false, true, true, true, MeasurePress::Measure},
        {false, false, true, true, MeasurePress::StartRunUnlessLocalMode},
        {false, false, true, false, MeasurePress::Measure},
        {false, false, false, true, MeasurePress::Measure},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideMeasurePress(c.inUse, c.active, c.ready, c.visible), c.press)
            << c.inUse << c.active << c.ready << c.visible;
}

}  // namespace
}  // namespace zm::setpoint::test
