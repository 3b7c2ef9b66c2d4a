// The controller's polling rounds: what the link heard since the last round
// becomes the ready state and the texts of the snapshot.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ControllerTestSupport.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "setpointlink/ThermostatController.h"

namespace zm::setpoint {
namespace {

using testing::eventually;

class ControllerPollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim->setTimeScale(200);
        backend.attach(sim);
        controller.table().load({30.0});
    }
    void connect() {
        controller.connect();
        ASSERT_TRUE(eventually([this] {
            const ThermostatSnapshot s = controller.snapshot();
            return !s.connecting && s.open;
        }));
    }
    // Polling rounds, as the window's timer makes them, until `wanted`:
    // each asks for the status and the next takes the reply in.
    bool roundsUntil(const std::function<bool(const ThermostatSnapshot&)>& wanted) {
        for (int round = 0; round < 50; ++round) {
            const auto statuses = controller.link().values().statusFrameCount();
            controller.pollRound(true);
            if (!eventually([&] { return controller.link().values().statusFrameCount() > statuses; })) return false;
            controller.pollRound(false);
            if (wanted(controller.snapshot())) return true;
        }
        return false;
    }

    std::shared_ptr<device::ThermostatSimulator> sim = std::make_shared<device::ThermostatSimulator>();
    device::SimulatedBackend backend;
    ManualClock clock;
    ThermostatController controller{backend, NumberFormat::invariant(), clock};
};

TEST_F(ControllerPollingTest, AStatusWithPcControlMakesItReadyAndOneInLocalModeNot) {
    connect();
    EXPECT_FALSE(controller.ready());
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return s.ready; }));
    EXPECT_TRUE(controller.inUse(true));
    EXPECT_FALSE(controller.inUse(false));
    sim->setLocalMode(true);
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return !s.ready; }));
    EXPECT_TRUE(controller.snapshot().localMode);
}

TEST_F(ControllerPollingTest, WithoutSetPointsAStatusWithPcControlLeavesItNotReady) {
    controller.table().clear();
    connect();
    int rounds = 0;
    ASSERT_TRUE(roundsUntil([&rounds](const ThermostatSnapshot&) { return ++rounds == 3; }));
    EXPECT_FALSE(controller.snapshot().localMode);
    EXPECT_FALSE(controller.ready());
    // The same with a set point: ready.
    controller.table().load({30.0});
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return s.ready; }));
}

// An error reply is shown until a status follows it; it clears the ready
// state, and the link forgets it once taken in.
TEST_F(ControllerPollingTest, AnErrorReplyStaysInTheSnapshotUntilAStatusFollows) {
    connect();
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return s.ready; }));
    controller.link().queueCommand("99");  // unknown command: "<ERROR-08;"
    ASSERT_TRUE(eventually([this] { return controller.link().errorReceived().isSet(); }));
    controller.pollRound(false);
    const ThermostatSnapshot shown = controller.snapshot();
    EXPECT_EQ(shown.errorReply, std::optional<std::string>("unknown command"));
    EXPECT_FALSE(shown.ready);
    EXPECT_TRUE(shown.errorText.empty());
    EXPECT_FALSE(controller.link().errorReceived().isSet());
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return !s.errorReply; }));
}

// The fault texts of a status word stay as the error text the windows show.
TEST_F(ControllerPollingTest, TheFaultTextsOfAStatusBecomeTheErrorText) {
    connect();
    sim->setFaultBits(0x21);
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return s.fault; }));
    ASSERT_TRUE(roundsUntil([](const ThermostatSnapshot& s) { return !s.errorText.empty(); }));
    EXPECT_EQ(controller.snapshot().errorText, "heatsink temperature is more allowable\n\rError DC/DC\n\r");
}

// Observers hear every round.
TEST_F(ControllerPollingTest, EachRoundTellsTheObservers) {
    struct Counter final : ThermostatObserver {
        int told = 0;
        void thermostatChanged(const ThermostatSnapshot&) override { ++told; }
    } counter;
    connect();
    controller.addObserver(&counter);
    controller.pollRound(false);
    controller.pollRound(false);
    controller.removeObserver(&counter);
    EXPECT_EQ(counter.told, 2);
}

// Before the link is open there is nothing to poll: no status is asked.
TEST_F(ControllerPollingTest, NothingIsAskedBeforeTheLinkIsOpen) {
    controller.pollRound(true);
    EXPECT_TRUE(sim->commands().empty());
    EXPECT_FALSE(controller.snapshot().open);
}

}  // namespace
}  // namespace zm::setpoint
