/*
 * Checks runEndOfRunHandOver, which judges the results when a run ends and sends the mask to the
 * instrument. The fixture gives every channel complete results with R 1.1 Ohm, except channel 1 at
 * 1.5 Ohm, against a 1.0 to 1.2 window. run collects each command the hand-over sends instead of
 * passing it anywhere.
 */
#include "limits/EndOfRunHandOver.h"

#include <gtest/gtest.h>

#include <vector>

namespace zm::limits {
namespace {

class HandOver : public ::testing::Test {
protected:
    HandOver() {
        for (auto& r : results) {
            r.present = true;
            r.valid = {true, true};
            r.resistance = 1.1;
        }
        results[1].resistance = 1.5;
        limits[Check::Resistance] = {true, 1.0, 1.2};
        context.ambientC = context.referenceC = 20.0;
    }

    std::optional<Judgement> run(RunCommand runCommand, Tool tool) {
        return runEndOfRunHandOver(results, limits, context, runCommand, tool,
                                   [this](const std::string& command) { sent.push_back(command); });
    }

    ChannelResults results{};
    LimitSet limits;
    JudgeContext context;
    std::vector<std::string> sent;
};

TEST_F(HandOver, JudgesAndSendsTheMaskAfterARun) {
    const auto judgement = run(RunCommand::Finished, Tool::None);
    ASSERT_TRUE(judgement.has_value());
    // Channel 0 passes (01) and channel 1 fails (10), which gives 1001, or 9, in the low hex
    // digit. The other channels all pass, two to each 5.
    EXPECT_EQ(sent, (std::vector<std::string>{"l1 55559"}));
    EXPECT_EQ(judgement->text, "55559");
}

TEST_F(HandOver, SkippedAfterRedrawWithTheFanOrWithoutEnabledChecks) {
    EXPECT_FALSE(run(RunCommand::Redraw, Tool::None).has_value());
    EXPECT_FALSE(run(RunCommand::Finished, Tool::Fan).has_value());
    limits[Check::Resistance].enabled = false;
    context.polarityCheck = true;  // the polarity check alone does not judge
    EXPECT_FALSE(run(RunCommand::Finished, Tool::Heater).has_value());
    EXPECT_TRUE(sent.empty());
}

TEST_F(HandOver, EveryNegativeStateAndAuxiliarySwitchJudges) {
    // Each of these commands judges when a check is enabled and the heater is the tool.
    for (RunCommand command : {RunCommand::Finished, RunCommand::ResistanceError, RunCommand::ErrorSf,
                               RunCommand::AuxiliaryOff, RunCommand::AuxiliaryOn})
        EXPECT_TRUE(endOfRunJudges(command, Tool::Heater, limits)) << runCode(command);
}

}  // namespace
}  // namespace zm::limits
