// How a set-point run ends early: a thermostat fault, a set point never
// reached within the approach time-out, and the owner halting the run
// because an instrument was lost. On the manual clock of RunFakes.h.
#include <gtest/gtest.h>

#include "RunFakes.h"

namespace zm::setpoint::test {
namespace {

using Commands = std::vector<std::string>;

const RunEvent* lastEvent(const RecordingObserver& o, RunEventKind kind) {
    for (auto it = o.events.rbegin(); it != o.events.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// A fault status ends the run in every phase with "06 0"; a measurement in
// progress runs to its end and completes its row, and no set point follows.
TEST(RunEndings, AFaultStatusStopsTheThermostatInEveryPhase) {
    enum class When { BeforeTheStart, Approaching, Measuring };
    struct Case {
        const char* name;
        When when;
        std::uint16_t bits;
        Commands commands;
        bool measured;
    } cases[] = {
        {"from the start", When::BeforeTheStart, 0x41 & 0x3F, {"06 0"}, false},
        {"while approaching", When::Approaching, 0x08, {"08 25.00", "06 1", "06 0"}, false},
        {"while measuring", When::Measuring, 0x20, {"08 25.00", "06 1", "06 0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench b({25, 30});
        if (c.when == When::BeforeTheStart) b.thermostat.fault = c.bits;
        ASSERT_TRUE(b.run.startRun());
        if (c.when == When::Approaching) {
            b.runFor(3s);
            ASSERT_EQ(b.run.phase(), RunPhase::Approaching);
            b.thermostat.fault = c.bits;
        }
        if (c.when == When::Measuring) {
            b.runFor(5min, [&] { return !b.measurement.starts.empty(); });
            ASSERT_EQ(b.run.phase(), RunPhase::Measuring);
            b.runFor(5s);
            b.thermostat.fault = c.bits;
        }
        b.runFor(1100ms);
        EXPECT_FALSE(b.run.active());
        EXPECT_EQ(b.thermostat.commands, c.commands);
        const RunEvent* fault = lastEvent(b.observer, RunEventKind::ThermostatFault);
        ASSERT_NE(fault, nullptr);
        EXPECT_EQ(fault->statusWord, c.bits);
        EXPECT_EQ(fault->setPoint, 25.0);
        EXPECT_EQ(b.measurement.cancels, 0);

        b.runFor(5min);
        EXPECT_EQ(b.table.rows()[0].measured, c.measured);
        EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), c.measured ? 1u : 0u);
        EXPECT_LE(b.measurement.starts.size(), 1u);
        EXPECT_EQ(b.thermostat.count("08 30.00"), 0u);
        EXPECT_EQ(b.observer.count(RunEventKind::ThermostatFault), 1u);
    }
}

// Each set point has the approach time-out from the moment it was sent; a
// run without one waits for ever.
TEST(RunEndings, ASetPointNeverReachedEndsTheRunAfterTheApproachTimeOut) {
    RunBench b({25, 30});
    b.run.setApproachTimeout(std::chrono::minutes(4));
    ASSERT_TRUE(b.run.startRun());
    // 25 °C is reached after 10 s and measured after about 72 s.
    b.runFor(10min, [&] { return b.thermostat.count("08 30.00") > 0; });
    ASSERT_EQ(b.measurement.starts.size(), 1u);
    const auto sent = b.nowMs();
    // The fixture is held 3 K below 30 °C.
    b.thermostat.ratePerSecond = 0.0;
    b.runFor(10min, [&] { return !b.run.active(); });
    EXPECT_FALSE(b.run.active());
    EXPECT_GE(b.nowMs() - sent, 240'000);
    EXPECT_LE(b.nowMs() - sent, 241'000);
    ASSERT_NE(lastEvent(b.observer, RunEventKind::ApproachTimedOut), nullptr);
    EXPECT_EQ(lastEvent(b.observer, RunEventKind::ApproachTimedOut)->setPoint, 30.0);
    EXPECT_EQ(b.thermostat.commands.back(), "06 0");
    EXPECT_TRUE(b.table.rows()[0].measured);
    EXPECT_FALSE(b.table.rows()[1].measurementStarted);

    RunBench endless({25});
    endless.thermostat.ratePerSecond = 0.0;
    ASSERT_TRUE(endless.run.startRun());
    endless.runFor(std::chrono::hours(2));
    EXPECT_TRUE(endless.run.active());
}

// A set point that keeps dropping out of its band never settles: the
// time-out ends it too.
TEST(RunEndings, ASetPointThatNeverSettlesTimesOut) {
    RunBench b({25});
    b.run.setApproachTimeout(std::chrono::minutes(3));
    ASSERT_TRUE(b.run.startRun());
    for (int i = 0; i < 12 && b.run.active(); ++i) {
        b.runFor(20s);
        b.thermostat.disturb(0.2);
    }
    EXPECT_FALSE(b.run.active());
    EXPECT_EQ(b.observer.count(RunEventKind::ApproachTimedOut), 1u);
    EXPECT_TRUE(b.measurement.starts.empty());
}

TEST(RunEndings, TheHoldCountsDownToTheMeasurement) {
    RunBench b({25});
    b.run.setSettleSeconds(5);
    ASSERT_TRUE(b.run.startRun());
    b.runFor(5min, [&] { return b.run.phase() == RunPhase::Settling; });
    std::vector<int> left;
    while (b.run.phase() == RunPhase::Settling) {
        left.push_back(b.run.holdSecondsLeft());
        b.runFor(1s);
    }
    EXPECT_EQ(left, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(b.run.phase(), RunPhase::Measuring);
}

// The owner lost the thermostat during a measurement: the measurement ends
// and keeps its row; the run is over. A cancel meanwhile still cancels it.
TEST(RunEndings, AHaltDuringAMeasurementLetsItFinish) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        RunBench b({25, 30});
        ASSERT_TRUE(b.run.startRun());
        b.runFor(5min, [&] { return !b.measurement.starts.empty(); });
        b.runFor(5s);
        b.run.halt(RunEventKind::ThermostatLost);
        EXPECT_FALSE(b.run.active());
        EXPECT_TRUE(b.run.finishingMeasurement());
        EXPECT_EQ(b.observer.count(RunEventKind::ThermostatLost), 1u);
        EXPECT_TRUE(b.measurement.inProgress());
        if (cancelled) b.run.cancel();
        b.runFor(1min);
        EXPECT_FALSE(b.run.finishingMeasurement());
        EXPECT_EQ(b.measurement.cancels, cancelled ? 1 : 0);
        EXPECT_EQ(b.table.rows()[0].measured, !cancelled);
        EXPECT_EQ(b.observer.count(RunEventKind::MeasurementEnded), cancelled ? 0u : 1u);
        EXPECT_EQ(b.thermostat.count("08 30.00"), 0u);
        EXPECT_EQ(b.measurement.starts.size(), 1u);
    }
}

// An observer that hears of a measurement ending on a lost Z-meter halts
// the run there: the next set point is never sent.
TEST(RunEndings, AnObserverMayHaltTheRunWhenAMeasurementEnds) {
    struct Halting final : RunObserver {
        SetPointRun* run = nullptr;
        void runEvent(const RunEvent& e) override {
            if (e.kind == RunEventKind::MeasurementEnded && e.finalState == -9) run->halt(RunEventKind::ZMeterLost);
        }
        bool confirm(std::string_view) override { return true; }
    } halting;
    RunBench b({25, 30});
    halting.run = &b.run;
    b.run.setObserver(&halting);
    b.measurement.endState = -9;
    ASSERT_TRUE(b.run.startRun());
    b.runFor(10min, [&] { return !b.run.active(); });
    EXPECT_FALSE(b.run.active());
    EXPECT_TRUE(b.table.rows()[0].measured);
    EXPECT_EQ(b.table.current(), 0u);
    EXPECT_EQ(b.thermostat.count("08 30.00"), 0u);
    EXPECT_EQ(b.thermostat.commands.back(), "06 0");
}

}  // namespace
}  // namespace zm::setpoint::test
