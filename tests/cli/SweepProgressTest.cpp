// The sweep's progress line: the phases, a temperature the status did not
// carry, and set points that round to zero.
#include <gtest/gtest.h>

#include "cli/SweepProgress.h"

namespace zm::cli {
namespace {

// Checks that progressLine renders one SweepProgress as its status line and that celsiusText
// prints a temperature with two decimals and never a minus zero. Each table entry gives a
// zero-based index, the count, the set point, the measured temperature text or nullopt, the phase,
// the seconds left and a note. Only the holding phase shows the seconds left, and only a non-empty
// note adds a parenthesis.
TEST(SweepProgress, PhasesTemperaturesAndZero) {
    using Phase = SweepProgress::Phase;
    struct Case {
        SweepProgress progress;
        const char* line;
    };
    // The degree sign is written as its two UTF-8 bytes and then closed off from "C", because
    // "\xB0C" would be read as one hex escape that swallows the letter.
    const Case cases[] = {
        {{0, 3, 25.0, "24.50", Phase::Approaching, 0, ""}, "Set point 1 of 3 (25.00 \xC2\xB0" "C): T 24.50 \xC2\xB0" "C, approaching"},
        {{1, 3, 30.0, "29.98", Phase::Holding, 12, ""}, "Set point 2 of 3 (30.00 \xC2\xB0" "C): T 29.98 \xC2\xB0" "C, holding, 12 s left"},
        {{2, 3, 35.0, "35.01", Phase::Measuring, 0, "Wait 4 s"},
         "Set point 3 of 3 (35.00 \xC2\xB0" "C): T 35.01 \xC2\xB0" "C, measuring (Wait 4 s)"},
        {{0, 1, 25.0, std::nullopt, Phase::Approaching, 0, ""}, "Set point 1 of 1 (25.00 \xC2\xB0" "C): T unknown, approaching"},
        {{0, 1, -0.0, "0.10", Phase::WaitingForPcMode, 0, ""},
         "Set point 1 of 1 (0.00 \xC2\xB0" "C): T 0.10 \xC2\xB0" "C, waiting for PC mode"},
    };
    // The last case gives a set point of -0.0, and it must print as 0.00.
    for (const Case& c : cases) EXPECT_EQ(progressLine(c.progress), c.line);
}

// Only values that round to zero lose their sign: -0.004 prints as 0.00, while -0.005 already
// keeps its minus as -0.01.
TEST(SweepProgress, NoMinusZero) {
    EXPECT_EQ(celsiusText(-0.0), "0.00");
    EXPECT_EQ(celsiusText(-0.004), "0.00");
    EXPECT_EQ(celsiusText(-0.005), "-0.01");
    EXPECT_EQ(celsiusText(-12.5), "-12.50");
}

}  // namespace
}  // namespace zm::cli
