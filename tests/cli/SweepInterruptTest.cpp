// A signal as soon as the thermostat has received the set point, while the
// sweep's controller waits for the thermostat to show it: the sweep's loop
// does not wait on the device, so the signal ends the run at once; the stop
// goes out when the thermostat takes commands, and the link is closed
// either way. The sweep runs in this process on the simulated bench; its
// run and the thermostat's link keep a manual clock that stands still
// unless the test moves it. The real-time waits here only bound how long a
// broken sweep may hang the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cli/SweepRun.h"
#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedBench.h"
#include "device/sim/ThermostatSimulator.h"
#include "thermostat/ThermostatLink.h"

namespace zm::cli {
namespace {

using namespace std::chrono_literals;

constexpr auto kHangBound = 60s;

// Notes when the shut-down begins to stop the thermostat.
class StoppingListener final : public SweepListener {
public:
    void started(const std::string&) override {}
    void setPointComplete(const SweepOutcome&, std::size_t) override {}
    void stopping() override { stopping_ = true; }
    bool waitForStopping() const {
        for (const auto end = std::chrono::steady_clock::now() + kHangBound; std::chrono::steady_clock::now() < end;) {
            if (stopping_) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

private:
    std::atomic<bool> stopping_{false};
};

class SweepInterrupt : public ::testing::Test {
protected:
    void SetUp() override {
        settings.setPoints = {30.0};  // the simulated thermostat holds 25 °C: 30 is sent
        settings.stabilizationS = 30;
        settings.listener = &listener;
    }

    // Runs the sweep on its own thread. Once the thermostat has received
    // the set point, `atTheSetPoint` runs and the signal is noted.
    std::future<SweepOutcome> start(std::function<void()> atTheSetPoint) {
        bench.backend = simulated.backend.get();
        bench.clock = &runClock;
        bench.zmeterClock = &Clock::system();
        bench.interruptSignal = [this, atTheSetPoint] {
            if (!signalled && received("08 30.00")) {
                atTheSetPoint();
                clockAtTheSignal = runClock.now();
                signalled = true;
            }
            return signalled ? SIGINT : 0;
        };
        return std::async(std::launch::async, [this] { return performSweep(options, settings, bench); });
    }
    bool received(const std::string& command) const {
        const auto c = simulated.thermostat->commands();
        return std::find(c.begin(), c.end(), command) != c.end();
    }
    // Where `command` was received last; the count of commands when never.
    std::size_t lastPosition(const std::string& command) const {
        const auto c = simulated.thermostat->commands();
        const auto last = std::find(c.rbegin(), c.rend(), command);
        return last == c.rend() ? c.size() : static_cast<std::size_t>(c.rend() - last - 1);
    }
    // A sweep that did not end within the bound is unstuck by moving the
    // clock an hour on, so the test reports it instead of hanging.
    static SweepOutcome outcomeOf(std::future<SweepOutcome>& sweep, ManualClock& clock, bool& endedInTime) {
        endedInTime = sweep.wait_for(kHangBound) == std::future_status::ready;
        if (!endedInTime) clock.advance(1h);
        return sweep.get();
    }

    device::SimulatedBench simulated = device::makeSimulatedBench(Clock::system());
    ManualClock runClock;
    SweepOptions options;
    SweepSettings settings;
    SweepBench bench;
    StoppingListener listener;
    std::atomic<bool> signalled{false};
    // Written before `signalled` is set, read after it was seen.
    Clock::TimePoint clockAtTheSignal{};
};

// The thermostat answers: the signal cancels the run without the clock
// moving, the stop goes out after anything that started the regulation,
// and the link is closed.
TEST_F(SweepInterrupt, ASignalWhileTheSetPointIsOnItsWayEndsTheSweepAtOnceWithTheThermostatStopped) {
    std::future<SweepOutcome> sweep = start([] {});
    bool endedInTime = false;
    const SweepOutcome outcome = outcomeOf(sweep, runClock, endedInTime);
    EXPECT_TRUE(endedInTime);
    ASSERT_TRUE(signalled);
    EXPECT_EQ(runClock.now(), clockAtTheSignal);  // nothing waited on the clock

    EXPECT_EQ(outcome.interruptSignal, SIGINT);
    EXPECT_TRUE(outcome.setPointSent);
    EXPECT_FALSE(outcome.stopNotSent);
    ASSERT_EQ(outcome.setPoints.size(), 1u);
    EXPECT_FALSE(outcome.setPoints[0].measured);
    EXPECT_EQ(interruptionText(outcome), "interrupted by signal 2, the thermostat was stopped");
    const auto commands = simulated.thermostat->commands();
    ASSERT_TRUE(received("06 0")) << ::testing::PrintToString(commands);
    EXPECT_GT(lastPosition("06 0"), lastPosition("08 30.00")) << ::testing::PrintToString(commands);
    if (received("06 1")) {
        EXPECT_GT(lastPosition("06 0"), lastPosition("06 1")) << ::testing::PrintToString(commands);
    }
    EXPECT_FALSE(simulated.backend->isOpen(kThermostatDescription));
}

// The thermostat falls silent once it has the set point: no prompt, so not
// even the stop can go out. The signal ends the run while the clock stands
// still; the stop then gets its time on the clock, which is less than the
// set point's wait for a confirmation (the sweep's loop once sat through
// that twice before it saw a signal); the link is closed and the operator
// told to stop the thermostat at its panel.
TEST_F(SweepInterrupt, ASignalWhileTheThermostatIsSilentEndsTheSweepAfterTheStopsTimeOnly) {
    std::future<SweepOutcome> sweep = start([this] { simulated.thermostat->setPromptEnabled(false); });
    ASSERT_TRUE(listener.waitForStopping());
    ASSERT_TRUE(signalled);
    EXPECT_EQ(runClock.now(), clockAtTheSignal);  // the run ended without the clock moving
    // Up to less than the set point's wait, in small steps: the sweep must
    // end within that.
    const Clock::Duration most = Clock::Duration(ThermostatTimeouts{}.setPoint) - 100ms;
    ASSERT_GT(most, Clock::Duration(kThermostatStopWait));
    for (Clock::Duration advanced{}; advanced < most && sweep.wait_for(1ms) != std::future_status::ready;) {
        runClock.advance(100ms);
        advanced += 100ms;
    }
    bool endedInTime = false;
    const SweepOutcome outcome = outcomeOf(sweep, runClock, endedInTime);
    EXPECT_TRUE(endedInTime);

    EXPECT_EQ(outcome.interruptSignal, SIGINT);
    EXPECT_TRUE(outcome.stopNotSent);
    EXPECT_EQ(interruptionText(outcome),
              "interrupted by signal 2, the thermostat did not take the stop: stop it on its control panel");
    EXPECT_FALSE(received("06 0"));
    EXPECT_FALSE(simulated.backend->isOpen(kThermostatDescription));
}

}  // namespace
}  // namespace zm::cli
