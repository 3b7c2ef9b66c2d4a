// The end-of-run hand-over against the simulated Z-meter: the judged mask
// reaches the instrument's lamps, and nothing is sent without a check.
#include <gtest/gtest.h>

#include <memory>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/ZMeterLink.h"
#include "limits/EndOfRunHandOver.h"

namespace zm::limits {
namespace {

class HandOverOverLink : public ::testing::Test {
protected:
    // The backend and the link are built on the manual clock, and the simulator is attached before
    // the link is opened.
    HandOverOverLink() : backend(clock), link(backend, NumberFormat::invariant(), clock) {
        backend.attach(sim);
        EXPECT_TRUE(link.open());
        link.setAwaitReply(-1);  // as the link stands after a run
        // Only channels 0 and 1 have results, so the rest are not judged and the mask reads 00009.
        for (int ch = 0; ch < 2; ++ch) {
            results[ch].present = true;
            results[ch].valid = {true, true};
        }
        results[0].resistance = 1.1;
        results[1].resistance = 1.5;
        context.ambientC = context.referenceC = 20.0;
    }

    std::optional<Judgement> handOver() {
        // Each command goes through the link, so the simulator logs it and sets its lamps from it.
        return runEndOfRunHandOver(results, limits, context, RunCommand::Finished, Tool::None,
                                   [this](const std::string& command) { link.sendCommand(command); });
    }

    // Members are built in declaration order, so the clock exists before the backend and the link
    // that take it.
    ManualClock clock;
    std::shared_ptr<device::ZMeterSimulator> sim = std::make_shared<device::ZMeterSimulator>();
    device::SimulatedBackend backend;
    ZMeterLink link;
    ChannelResults results{};
    LimitSet limits;
    JudgeContext context;
};

TEST_F(HandOverOverLink, MaskReachesTheInstrument) {
    limits[Check::Resistance] = {true, 1.0, 1.2};
    ASSERT_TRUE(handOver().has_value());
    EXPECT_EQ(sim->commandLog().back(), "l1 00009");
    // The simulator reads mask 9: channel 0 passed and channel 1 failed.
    EXPECT_EQ(sim->lastIndicatorMask(), 9u);
}

TEST_F(HandOverOverLink, NoIndicatorCommandWithAllChecksOff) {
    context.polarityCheck = true;
    // The log length taken before the hand-over shows whether anything was sent.
    const auto sentBefore = sim->commandLog().size();
    EXPECT_FALSE(handOver().has_value());
    EXPECT_EQ(sim->commandLog().size(), sentBefore);
}

}  // namespace
}  // namespace zm::limits
