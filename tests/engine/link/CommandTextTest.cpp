/*
 * Checks the text of single meter commands. The indicator mask is written as upper-case hex of at
 * least five digits, and the time step in ms becomes a code. Current, polarity and aux output are
 * written as plain numbers after their two-letter command.
 */
#include <gtest/gtest.h>

#include "engine/ZMeterCommands.h"

namespace zm {
namespace {

// 2u << 18 is 0x80000, the top bit of five hex digits. A mask such as 0x123456 that needs more
// digits is written in full after "l1 ".
TEST(CommandText, IndicatorMaskHasAtLeastFiveUpperCaseHexDigits) {
    const struct {
        std::uint32_t mask;
        const char* text;
    } cases[] = {
        {0, "l1 00000"},
        {1 + 2 * 4, "l1 00009"},           // channel 1 passed, channel 2 failed
        {0xAB, "l1 000AB"},
        {2u << 18, "l1 80000"},            // channel 10 failed
        {0xFFFFF, "l1 FFFFF"},
        {0x123456, "l1 123456"},           // wider masks are not cut
    };
    for (const auto& c : cases) EXPECT_EQ(formatIndicatorCommand(c.mask), c.text) << c.mask;
}

TEST(CommandText, TimeStepCodes) {
    const struct {
        int stepMs;
        int code;
    } cases[] = {{20, 0}, {100, 4}, {1000, 49}, {40, 1}, {59, 1}};
    // Each case fits stepMs / 20 - 1 in integer division. For example, 59 / 20 = 2, less 1 gives
    // 1, the same code as 40 ms.
    for (const auto& c : cases) {
        EXPECT_EQ(timeStepCode(c.stepMs), c.code) << c.stepMs;
        EXPECT_EQ(formatTimeStepCommand(c.stepMs), "sf " + std::to_string(c.code));
    }
}

TEST(CommandText, CurrentPolarityAndAuxOutput) {
    EXPECT_EQ(formatCurrentCommand(25), "sc 25");
    EXPECT_EQ(formatCurrentCommand(100), "sc 100");
    EXPECT_EQ(formatCurrentCommand(1), "sc 1");
    EXPECT_EQ(formatPolarityCommand(0), "di 0");
    EXPECT_EQ(formatPolarityCommand(1), "di 1");
    EXPECT_EQ(formatAuxOutputCommand(true), "ht 1");
    EXPECT_EQ(formatAuxOutputCommand(false), "ht 0");
}

}  // namespace
}  // namespace zm
