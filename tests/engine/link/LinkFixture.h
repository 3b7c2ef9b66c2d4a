#pragma once
// A link to a simulated Z-meter on a manual clock: every wait of the link
// advances the clock instead of sleeping, so time-outs cost no real time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/ZMeterLink.h"

namespace zm::test {

inline constexpr const char* kKT5310 = "D-Udivu Model: KT5310";

class LinkFixture : public ::testing::Test {
protected:
    explicit LinkFixture(NumberFormat nf = NumberFormat::invariant())
        : backend(clock), sim(std::make_shared<device::ZMeterSimulator>()), link(backend, nf, clock) {
        sim->setNoiseMv(0.0);
        backend.attach(sim);
    }

    // Opens the link and takes it to a state where commands may be sent
    // without a reply (as the worker does before a run).
    void openQuiet() {
        ASSERT_TRUE(link.open());
        link.setAwaitReply(-1);
        link.setReplyKind(ReplyKind::None);
    }

    std::int64_t msSince(Clock::TimePoint start) const { return toMilliseconds(clock.now() - start); }
    void advanceMs(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    ManualClock clock;
    device::SimulatedBackend backend;
    std::shared_ptr<device::ZMeterSimulator> sim;
    ZMeterLink link;
};

}  // namespace zm::test
