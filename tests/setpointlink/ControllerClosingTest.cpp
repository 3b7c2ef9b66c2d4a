// Closing the link of a thermostat that stopped answering: the close runs on
// the controller's thread, and shutting the controller down (the program
// ends) ends its wait for the close command at once. The close command's
// wait is set far longer than the bound the test allows, so a close that
// still waited for it would fail here.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "ControllerTestSupport.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "setpointlink/ThermostatController.h"

namespace zm::setpoint {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

class ControllerClosingTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim->setTimeScale(200);
        backend.attach(sim);
        controller = std::make_unique<ThermostatController>(backend, NumberFormat::invariant(), clock);
        ThermostatTimeouts timeouts = controller->link().timeouts();
        timeouts.closeCommand = 30s;
        controller->link().setTimeouts(timeouts);
        controller->connect();
        ASSERT_TRUE(eventually([this] {
            const ThermostatSnapshot s = controller->snapshot();
            return !s.connecting && s.open;
        }));
        sim->setPromptEnabled(false);  // from now on the thermostat answers nothing
    }
    // Runs `step` on a thread of its own; true once it has returned.
    static bool returns(const std::function<void()>& step) {
        auto done = std::async(std::launch::async, step);
        return done.wait_for(10s) == std::future_status::ready;
    }

    std::shared_ptr<device::ThermostatSimulator> sim = std::make_shared<device::ThermostatSimulator>();
    device::SimulatedBackend backend;
    ManualClock clock;
    std::unique_ptr<ThermostatController> controller;
};

TEST_F(ControllerClosingTest, DisconnectReturnsAtOnceAndShutdownEndsTheWaitForTheCloseCommand) {
    controller->disconnect();  // returns: the close runs on the controller's thread
    ASSERT_TRUE(eventually([this] { return controller->link().pendingCommand() == "02 0"; }));
    EXPECT_TRUE(controller->snapshot().open);  // still waiting for its prompt
    ASSERT_TRUE(returns([this] { controller->shutdown(); }));
    EXPECT_FALSE(controller->snapshot().open);
}

TEST_F(ControllerClosingTest, DestroyingTheControllerClosesAnOpenLinkWithoutWaitingForTheCloseCommand) {
    ASSERT_TRUE(returns([this] { controller.reset(); }));
    EXPECT_FALSE(backend.isOpen(kThermostatDescription));
}

}  // namespace
}  // namespace zm::setpoint
