// The set-point run on the thermostat link and the simulated thermostat:
// the run and the link share a manual clock, so the 30-second reached rule
// and the settle time take no real time; the simulated thermostat runs 200
// times faster than real time and answers each status poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunFakes.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedBench.h"
#include "device/sim/ThermostatSimulator.h"
#include "setpointlink/LinkThermostat.h"
#include "thermostat/ThermostatLink.h"

namespace zm::setpoint::test {
namespace {

class LinkedRun : public ::testing::Test {
protected:
    void SetUp() override {
        sim->setPhysics(device::benchThermostatPhysics());
        sim->setTemperature(device::benchThermostatPhysics().ambient);
        sim->setTimeScale(200);
        backend.attach(sim);
        link.setTimeouts({200ms, 2000ms, 300ms});
        ASSERT_TRUE(link.open());
        link.markConnected();
        poll();
        run.setObserver(&observer);
        run.setSettleSeconds(5);
        measurement.duration = 20s;
    }
    void TearDown() override { link.close(); }

    // One status poll, answered.
    void poll() {
        link.statusReply().reset();
        thermostat.pollStatus();
        ASSERT_TRUE(link.statusReply().wait(3000ms));
    }
    // One second of the run: the status poll and the tick.
    void second() {
        clock.advance(1s);
        poll();
        run.onTick();
    }
    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : sim->commands())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::size_t position(const std::string& command) const {
        const auto commands = sim->commands();
        return static_cast<std::size_t>(std::find(commands.begin(), commands.end(), command) - commands.begin());
    }
    std::vector<RunEvent> events(RunEventKind kind) const {
        std::vector<RunEvent> out;
        for (const RunEvent& e : observer.events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    std::shared_ptr<device::ThermostatSimulator> sim = std::make_shared<device::ThermostatSimulator>();
    device::SimulatedBackend backend;
    ManualClock clock;
    ThermostatLink link{backend, NumberFormat::invariant(), clock};
    LinkThermostat thermostat{link};
    FakeMeasurement measurement{clock};
    RecordingObserver observer;
    SetPointTable table;
    SetPointRun run{table, thermostat, measurement, clock};
};

TEST_F(LinkedRun, WalksTwoSetPointsAndStopsTheThermostat) {
    table.load({27.0, 30.0});
    std::vector<Clock::TimePoint> sentAt, startedAt;
    ASSERT_TRUE(run.startRun());
    sentAt.push_back(clock.now());
    for (int s = 0; s < 600 && run.active(); ++s) {
        const std::size_t starts = measurement.starts.size();
        const std::size_t sends = events(RunEventKind::SetPointSent).size();
        second();
        if (measurement.starts.size() > starts) {
            startedAt.push_back(clock.now());
            // Measured at the set point the fixture sits on.
            EXPECT_NEAR(sim->temperature(), table.rows()[*table.current()].setPoint, 0.15);
        }
        if (events(RunEventKind::SetPointSent).size() > sends) sentAt.push_back(clock.now());
    }
    ASSERT_FALSE(run.active());
    EXPECT_EQ(observer.count(RunEventKind::Finished), 1u);
    ASSERT_EQ(startedAt.size(), 2u);
    ASSERT_EQ(sentAt.size(), 2u);
    // Each measurement waited for the reached rule (bit 0x100 for more than
    // 30 s) and then for more than the settle time.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(startedAt[i] - sentAt[i]).count(), 30 + 6) << i;
    for (const SetPointRow& row : table.rows()) {
        EXPECT_TRUE(row.measured);
        EXPECT_EQ(row.distanceMilli, 0);
        EXPECT_GT(row.startDistanceMilli, 0);
    }

    // On the wire: each set point with its start, and "06 0" at the end.
    EXPECT_EQ(sent("08 "), (std::vector<std::string>{"08 27.00", "08 30.00"}));
    EXPECT_EQ(sent("06 1").size(), 2u);
    ASSERT_TRUE(thermostat.waitStopWritten(3000ms));
    poll();
    EXPECT_GT(position("06 0"), position("08 30.00"));
    EXPECT_FALSE(sim->running());
    EXPECT_FALSE(link.running());
}

TEST_F(LinkedRun, LocalModeSendsNoSetPointUntilThePanelGivesControlBack) {
    sim->setLocalMode(true);
    poll();
    ASSERT_TRUE(link.isLocalMode());
    table.load({27.0});
    ASSERT_TRUE(run.startRun());
    for (int s = 0; s < 10; ++s) second();
    EXPECT_EQ(run.phase(), RunPhase::WaitingForPcMode);
    EXPECT_TRUE(sent("08 ").empty());
    EXPECT_TRUE(sent("06 1").empty());
    EXPECT_FALSE(sim->running());

    sim->setLocalMode(false);  // "F2" on the panel
    for (int s = 0; s < 3 && sent("08 ").empty(); ++s) second();
    EXPECT_EQ(sent("08 "), (std::vector<std::string>{"08 27.00"}));
    EXPECT_NE(run.phase(), RunPhase::WaitingForPcMode);
    // "06 1" waits its turn behind the set point on the wire.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!sim->running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(sim->running());
}

TEST_F(LinkedRun, CancelWhileApproachingStopsTheRegulation) {
    table.load({40.0});
    ASSERT_TRUE(run.startRun());
    for (int s = 0; s < 3; ++s) second();
    ASSERT_EQ(run.phase(), RunPhase::Approaching);
    const std::vector<SetPointRow> before = table.rows();
    run.cancel();
    ASSERT_TRUE(thermostat.waitStopWritten(3000ms));
    poll();
    EXPECT_FALSE(sim->running());
    EXPECT_FALSE(run.active());
    EXPECT_EQ(table.rows(), before);
    EXPECT_TRUE(measurement.starts.empty());
}

// Fault bits of a readable status end the run with "06 0"; a status whose
// word did not convert (it reads 0xFFFF) is no news and no fault.
TEST_F(LinkedRun, AFaultStatusEndsTheRunAnUnreadableOneDoesNot) {
    struct Case {
        const char* name;
        std::uint16_t faultBits;
        bool unreadable;
        bool ends;
    } cases[] = {{"ADC error", 0x10, false, true}, {"unreadable status word", 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t faultsBefore = observer.count(RunEventKind::ThermostatFault);
        table.load({40.0});
        ASSERT_TRUE(run.startRun());
        for (int s = 0; s < 3; ++s) second();
        ASSERT_EQ(run.phase(), RunPhase::Approaching);
        sim->setFaultBits(c.faultBits);
        sim->setUnreadableStatusWord(c.unreadable);
        for (int s = 0; s < 3; ++s) second();
        EXPECT_EQ(run.active(), !c.ends);
        EXPECT_EQ(observer.count(RunEventKind::ThermostatFault) - faultsBefore, c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(events(RunEventKind::ThermostatFault).back().statusWord, c.faultBits);
            ASSERT_TRUE(thermostat.waitStopWritten(3000ms));
            sim->setFaultBits(0);
            poll();
            EXPECT_FALSE(sim->running());
        }
        sim->setUnreadableStatusWord(false);
        run.cancel();
    }
}

}  // namespace
}  // namespace zm::setpoint::test
