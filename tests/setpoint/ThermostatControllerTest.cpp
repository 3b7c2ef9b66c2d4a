// The thermostat controller against the simulated thermostat. The
// controller and its link run on a manual clock: a thermostat that never
// answers keeps an exchange waiting until the test moves the clock on or
// shuts the controller down, so nothing here depends on the machine's speed.
// The observer's waits only bound how long a test may hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "setpointlink/ThermostatController.h"

namespace zm::setpoint {
namespace {

using namespace std::chrono_literals;

class Recorder final : public ThermostatObserver {
public:
    void thermostatChanged(const ThermostatSnapshot& s) override {
        {
            std::lock_guard lock(mutex_);
            last_ = s;
            threads_.push_back(std::this_thread::get_id());
        }
        changed_.notify_all();
    }
    // True once a snapshot told satisfies `wanted`.
    bool waitFor(const std::function<bool(const ThermostatSnapshot&)>& wanted) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return last_ && wanted(*last_); });
    }
    bool has(const std::function<bool(const ThermostatSnapshot&)>& wanted) {
        std::lock_guard lock(mutex_);
        return last_ && wanted(*last_);
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ThermostatSnapshot> last_;
    std::vector<std::thread::id> threads_;
};

class ThermostatControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim->setTimeScale(200);
        backend.attach(sim);
        controller.addObserver(&recorder);
    }
    void TearDown() override { controller.removeObserver(&recorder); }

    void connectAnswering() {
        controller.connect();
        ASSERT_TRUE(recorder.waitFor([](const ThermostatSnapshot& s) { return !s.connecting && s.open; }));
    }
    // True once `command` has reached the simulated thermostat after `after`.
    bool arrives(const std::string& after, const std::string& command) const {
        for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            const auto c = sim->commands();
            const auto first = std::find(c.begin(), c.end(), after);
            if (first != c.end() && std::find(first, c.end(), command) != c.end()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // True once `command` is the one the link's writer holds for its prompt.
    bool waitsForItsPrompt(const std::string& command) {
        for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (controller.link().pendingCommand() == command) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    bool sent(const std::string& command) const {
        const auto c = sim->commands();
        return std::find(c.begin(), c.end(), command) != c.end();
    }

    std::shared_ptr<device::ThermostatSimulator> sim = std::make_shared<device::ThermostatSimulator>();
    device::SimulatedBackend backend;
    ManualClock clock;
    Recorder recorder;
    ThermostatController controller{backend, NumberFormat::invariant(), clock};
};

TEST_F(ThermostatControllerTest, AnAnsweringThermostatConnectsWithItsStatusAndWorkRangeAndTakesASetPoint) {
    connectAnswering();
    const ThermostatSnapshot connected = controller.snapshot();
    EXPECT_FALSE(connected.connectFailed);
    EXPECT_FALSE(connected.identification.empty());
    EXPECT_TRUE(connected.statusReadable);
    EXPECT_FALSE(connected.localMode);
    EXPECT_TRUE(connected.workRangeKnown);
    EXPECT_TRUE(sent("06"));
    EXPECT_TRUE(sent("14"));

    controller.sendSetPoint(30.0);
    ASSERT_TRUE(recorder.waitFor(
        [](const ThermostatSnapshot& s) { return s.setPointExchange == SetPointExchange::Confirmed; }));
    EXPECT_EQ(controller.snapshot().requestedSetPoint, 30.0);
    EXPECT_TRUE(arrives("08 30.00", "06 1")) << ::testing::PrintToString(sim->commands());
    // Every exchange was told from the controller's own thread.
    for (const auto id : recorder.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ThermostatControllerTest, NoThermostatIsAFailedConnect) {
    backend.detach(kThermostatDescription);
    controller.connect();
    ASSERT_TRUE(recorder.waitFor([](const ThermostatSnapshot& s) { return !s.connecting; }));
    EXPECT_TRUE(controller.snapshot().connectFailed);
    EXPECT_FALSE(controller.snapshot().open);
}

// A thermostat that never answers: connect returns at once, the exchange
// waits for a status on the controller's thread, and shutting down ends
// that wait without the clock moving.
TEST_F(ThermostatControllerTest, ConnectingToASilentThermostatReturnsAtOnceAndShutdownEndsItsWait) {
    sim->setPromptEnabled(false);
    controller.connect();
    EXPECT_TRUE(controller.snapshot().connecting);
    controller.shutdown();
    const ThermostatSnapshot s = controller.snapshot();
    EXPECT_FALSE(s.connecting);
    EXPECT_FALSE(sent("06"));
    // Asked after the shutdown: ignored.
    controller.sendSetPoint(25.0);
    EXPECT_EQ(controller.snapshot().setPointExchange, SetPointExchange::None);
}

TEST_F(ThermostatControllerTest, ASetPointTheThermostatNeverShowsIsNotConfirmedOnceItsTimeHasPassed) {
    connectAnswering();
    sim->setPromptEnabled(false);
    controller.sendSetPoint(40.0);
    // Returned while the exchange waits on the manual clock.
    EXPECT_EQ(controller.snapshot().setPointExchange, SetPointExchange::Sending);
    // The clock moves on in small steps until the exchange gives up: not
    // before the link's set-point time has passed on it.
    const auto notConfirmed = [](const ThermostatSnapshot& s) {
        return s.setPointExchange == SetPointExchange::NotConfirmed;
    };
    Clock::Duration advanced{};
    while (!recorder.has(notConfirmed) && advanced < 60s) {
        clock.advance(100ms);
        advanced += 100ms;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(recorder.has(notConfirmed));
    EXPECT_GE(advanced, ThermostatTimeouts{}.setPoint);
    EXPECT_FALSE(sent("06 1"));
}

// The run asks for a set point once more when the thermostat does not show
// it yet: while the first is on its way, that sends nothing twice.
TEST_F(ThermostatControllerTest, ASetPointAskedAgainWhileOnItsWayIsSentOnce) {
    connectAnswering();
    sim->setPromptEnabled(false);
    controller.sendSetPoint(40.0);
    controller.sendSetPoint(40.0);
    controller.sendSetPoint(41.0);
    // The first set point waits on the link for its prompt.
    ASSERT_TRUE(waitsForItsPrompt("08 40.00")) << controller.link().pendingCommand();
    sim->setPromptEnabled(true);
    // The writer asks for a prompt once per request: when its carriage
    // return reached the thermostat before the prompt was back, the set point
    // waits for the next request, as it does in the program until the
    // windows' status poll. Polling here asks for a prompt again, so the test
    // takes the same course whichever came first.
    controller.pollStatus();
    ASSERT_TRUE(recorder.waitFor([](const ThermostatSnapshot& s) {
        return s.requestedSetPoint == 41.0 && s.setPointExchange == SetPointExchange::Confirmed;
    }));
    ASSERT_TRUE(arrives("08 41.00", "06 1"));
    const auto c = sim->commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), "08 40.00"), 1) << ::testing::PrintToString(c);
    EXPECT_EQ(std::count(c.begin(), c.end(), "06 1"), 2) << ::testing::PrintToString(c);
}

TEST_F(ThermostatControllerTest, ShutdownEndsASetPointWaitAtOnce) {
    connectAnswering();
    sim->setPromptEnabled(false);
    controller.sendSetPoint(40.0);
    controller.shutdown();  // returns although the clock stands still
    EXPECT_EQ(controller.snapshot().setPointExchange, SetPointExchange::NotConfirmed);
}

TEST_F(ThermostatControllerTest, LocalModeRefusesASetPointAndIsNeverReady) {
    sim->setLocalMode(true);
    connectAnswering();
    controller.table().add(30.0);
    controller.confirmReady();
    EXPECT_FALSE(controller.ready());
    controller.sendSetPoint(30.0);
    ASSERT_TRUE(recorder.waitFor(
        [](const ThermostatSnapshot& s) { return s.setPointExchange == SetPointExchange::Refused; }));
    EXPECT_FALSE(sent("08 30.00"));
}

TEST_F(ThermostatControllerTest, ReadyFollowsTheTableTheStatusAndErrors) {
    connectAnswering();
    controller.confirmReady();
    EXPECT_FALSE(controller.ready());  // no set points
    controller.table().add(30.0);
    controller.confirmReady();
    EXPECT_TRUE(controller.ready());
    controller.errorReceived();
    EXPECT_FALSE(controller.ready());
    controller.remoteStatus();
    EXPECT_TRUE(controller.ready());
    controller.localStatus();
    EXPECT_FALSE(controller.snapshot().ready);
}

TEST_F(ThermostatControllerTest, TheSnapshotCarriesTheFaultTextsOfTheStatusWord) {
    sim->setFaultBits(0x21);
    connectAnswering();
    const ThermostatSnapshot s = controller.snapshot();
    EXPECT_TRUE(s.fault);
    EXPECT_EQ(s.faultTexts, "heatsink temperature is more allowable\n\rError DC/DC\n\r");
}

}  // namespace
}  // namespace zm::setpoint
