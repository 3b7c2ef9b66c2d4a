/*
 * Checks judge, which turns channel results, a limit set and a context into a pass or fail mask
 * and its hex text. The helpers build a complete channel whose two polarities hold the same
 * figures, and a context whose ambient equals the reference, so resistance is judged as measured.
 * Another helper builds a limit set with one check enabled, and verdictFor judges a channel placed
 * at index 0 and reads its verdict back with verdictOf. The tests cover rounding, means,
 * resistance reduction, figures that can't be formed, the recalculation hook, incomplete channels,
 * the polarity option and the mask layout.
 */
#include "limits/Judge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zm::limits {
namespace {

// A complete channel whose four judged values are given directly: the
// ambient equals the reference temperature so R is judged as measured.
ChannelResult channel(double r, double dTmax, double z, double tau) {
    ChannelResult c;
    c.present = true;
    c.valid = {true, true};
    c.resistance = r;
    c.dTmax = {dTmax, dTmax};
    c.z = {z, z};
    c.timeConstant = {tau, tau};
    c.polarityCorrect = true;
    return c;
}

JudgeContext sameTemperatures() {
    JudgeContext context;
    context.ambientC = 20.0;
    context.referenceC = 20.0;
    return context;
}

LimitSet only(Check check, double min, double max) {
    LimitSet limits;
    limits[check] = {true, min, max};
    return limits;
}

// The other channels keep their defaults, not present, so only channel 0 gets a verdict.
Verdict verdictFor(const ChannelResult& c, const LimitSet& limits, const JudgeContext& context = sameTemperatures()) {
    ChannelResults results{};
    results[0] = c;
    return verdictOf(judge(results, limits, context).mask, 0);
}

struct RoundingCase {
    const char* name;
    Check check;
    double min, max;
    ChannelResult result;
    Verdict expected;
};

TEST(Judge, JudgedValuesAreRoundedToTheirStepBeforeComparison) {
    const RoundingCase cases[] = {
        {"R 1.2049 rounds to the maximum", Check::Resistance, 1.00, 1.20, channel(1.2049, 0, 0, 0), Verdict::Passed},
        {"R 1.2051 rounds above it", Check::Resistance, 1.00, 1.20, channel(1.2051, 0, 0, 0), Verdict::Failed},
        {"R 0.9951 rounds up to the minimum", Check::Resistance, 1.00, 1.20, channel(0.9951, 0, 0, 0), Verdict::Passed},
        {"dTmax 64.94 rounds below 65.0", Check::DTmax, 65.0, 70.0, channel(1, 64.94, 0, 0), Verdict::Failed},
        {"dTmax 64.96 rounds to 65.0", Check::DTmax, 65.0, 70.0, channel(1, 64.96, 0, 0), Verdict::Passed},
        {"Z 2.706 rounds to 2.71 above 2.70", Check::Z, 2.0, 2.70, channel(1, 0, 2.706, 0), Verdict::Failed},
        {"Z 2.704 rounds to 2.70", Check::Z, 2.0, 2.70, channel(1, 0, 2.704, 0), Verdict::Passed},
        {"Tconst 0.7 equals the minimum", Check::Tconst, 0.7, 9.0, channel(1, 0, 0, 0.7), Verdict::Passed},
        {"Tconst 0.694 rounds below 0.7", Check::Tconst, 0.7, 9.0, channel(1, 0, 0, 0.694), Verdict::Failed},
        // Rounded once on the binary value, as the grid shows it: 2.675 is
        // 2.67499999... and shows as 2.67; 0.695 is 0.69499999... (0.69).
        {"Z 2.675 rounds to 2.67 as shown", Check::Z, 2.0, 2.67, channel(1, 0, 2.675, 0), Verdict::Passed},
        {"Tconst 0.695 rounds to 0.69 as shown", Check::Tconst, 0.7, 9.0, channel(1, 0, 0, 0.695), Verdict::Failed},
        {"dTmax 65.05 rounds to 65.0 as shown", Check::DTmax, 60.0, 65.0, channel(1, 65.05, 0, 0), Verdict::Passed},
        {"dTmax 64.85 rounds to 64.8", Check::DTmax, 64.9, 70.0, channel(1, 64.85, 0, 0), Verdict::Failed},
        {"Z 2.665 is above the half: 2.67", Check::Z, 2.0, 2.66, channel(1, 0, 2.665, 0), Verdict::Failed},
    };
    // The cases show the rounding steps: R and Z go to 0.01 (1.2049 gives 1.20 and 1.2051 gives
    // 1.21), dTmax goes to 0.1 (64.94 gives 64.9), and Tconst goes to 0.01 (0.694 gives 0.69,
    // below 0.7).
    for (const RoundingCase& c : cases)
        EXPECT_EQ(verdictFor(c.result, only(c.check, c.min, c.max)), c.expected) << c.name;
}

TEST(Judge, MeansOfBothPolaritiesAreJudged) {
    ChannelResult c = channel(1, 0, 0, 0);
    c.dTmax = {60.0, 70.0};  // mean 65.0
    c.z = {2.0, 3.0};        // mean 2.5
    LimitSet limits = only(Check::DTmax, 64.9, 65.1);
    // A window whose minimum equals its maximum passes only that exact value.
    limits[Check::Z] = {true, 2.5, 2.5};
    EXPECT_EQ(verdictFor(c, limits), Verdict::Passed);
    c.z = {2.0, 2.9};  // mean 2.45
    EXPECT_EQ(verdictFor(c, limits), Verdict::Failed);
}

TEST(Judge, ResistanceIsReferredToTheReferenceTemperature) {
    // 2.0 Ohm at 30 degC with a 20 degC reference is 1.905 Ohm.
    JudgeContext context;
    context.ambientC = 30.0;
    context.referenceC = 20.0;
    // 2.0 / (1 + (30 - 20) x 0.005) = 2.0 / 1.05 = 1.904762, which rounds to 1.90.
    EXPECT_NEAR(reducedResistance(2.0, 30.0, 20.0), 1.904762, 1e-6);
    EXPECT_EQ(verdictFor(channel(2.0, 0, 0, 0), only(Check::Resistance, 1.85, 1.91), context), Verdict::Passed);
    // The measured 2.0 lies inside 1.95 to 2.05, yet the channel fails, so the reduced value is
    // the one judged.
    EXPECT_EQ(verdictFor(channel(2.0, 0, 0, 0), only(Check::Resistance, 1.95, 2.05), context), Verdict::Failed);
}

TEST(Judge, MinimumAboveMaximumFailsEveryJudgedValue) {
    // Bounds in reverse order fail every value, even 1.0 and 1.2, which equal a bound.
    for (double r : {0.5, 1.0, 1.1, 1.2, 2.0})
        EXPECT_EQ(verdictFor(channel(r, 0, 0, 0), only(Check::Resistance, 1.2, 1.0)), Verdict::Failed) << r;
}

// A dead module (Z not above 0: no dTmax) or a shorted one (R not above the
// wire resistance: no Z) leaves figures that cannot be formed; an enabled
// check of such a figure fails the channel.
TEST(Judge, ValueThatCannotBeFormedFailsAnEnabledCheck) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        ChannelResult result;
        Check check;
        Verdict expected;
    };
    const Case cases[] = {
        {"no Z", channel(1, 60, nan, 1), Check::Z, Verdict::Failed},
        {"no dTmax", channel(1, nan, 0.0, 1), Check::DTmax, Verdict::Failed},
        {"no Tconst", channel(1, 60, 2, nan), Check::Tconst, Verdict::Failed},
        {"infinite Z", channel(1, 60, inf, 1), Check::Z, Verdict::Failed},
        {"no Z, Z check off", channel(1, 60, nan, 1), Check::DTmax, Verdict::Passed},
        {"no dTmax, dTmax check off", channel(1, nan, 2, 1), Check::Z, Verdict::Passed},
    };
    // The window is wide, so only a value that can't be formed fails. Each case enables its own
    // check and disables it again afterwards, so the cases don't affect each other.
    LimitSet wide;
    for (const Case& c : cases) {
        wide[c.check] = {true, -1e9, 1e9};
        EXPECT_EQ(verdictFor(c.result, wide), c.expected) << c.name;
        wide[c.check].enabled = false;
    }
    // One polarity without Z is enough: the mean cannot be formed.
    ChannelResult half = channel(1, 60, 2.5, 1);
    half.z[1] = nan;
    // With one polarity NaN the mean can't be formed, so the check fails even though the other Z
    // of 2.5 is inside.
    EXPECT_EQ(verdictFor(half, only(Check::Z, 0.0, 10.0)), Verdict::Failed);
}

TEST(Judge, ResistanceThatCannotBeReferredFailsTheResistanceCheck) {
    // (T_amb - T_ref) x 0.005 + 1 = 0: no resistance at the reference temperature.
    JudgeContext context;
    context.ambientC = -180.0;
    context.referenceC = 20.0;
    // (-180 - 20) x 0.005 + 1 = -1 + 1 = 0, so the division has no result and gives NaN.
    EXPECT_TRUE(std::isnan(reducedResistance(1.0, -180.0, 20.0)));
    EXPECT_EQ(verdictFor(channel(1.0, 60, 2, 1), only(Check::Resistance, 0.0, 10.0), context), Verdict::Failed);
    // Only the resistance check is affected, and the Z check still passes.
    EXPECT_EQ(verdictFor(channel(1.0, 60, 2, 1), only(Check::Z, 0.0, 10.0), context), Verdict::Passed);
}

// The record of a dead module corrected as the main window does: the Z
// check passes Z = 0, the dTmax check fails the missing dTmax.
TEST(Judge, DeadModuleFailsTheDTmaxCheckThroughTheRecalculation) {
    ChannelResults results{};
    results[4] = channel(1.0, 60, 2, 1);
    JudgeContext context = sameTemperatures();
    // Before judging, the hook sets Z to 0 and dTmax to NaN in both polarities of the channel.
    context.recalculate = [](int, ChannelResult& r) {
        r.z = {0.0, 0.0};
        r.dTmax = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    };
    LimitSet limits = only(Check::Z, 0.0, 10.0);
    EXPECT_EQ(verdictOf(judge(results, limits, context).mask, 4), Verdict::Passed);
    limits[Check::DTmax] = {true, 0.0, 100.0};
    const Judgement j = judge(results, limits, context);
    EXPECT_EQ(verdictOf(j.mask, 4), Verdict::Failed);
    // Channel 4 failed puts 2 in bits 8 and 9, that is 0x200, shown as 00200.
    EXPECT_EQ(j.text, "00200");
}

TEST(Judge, DisabledChecksAreIgnored) {
    LimitSet limits = only(Check::Resistance, 0.0, 10.0);
    limits[Check::Z] = {false, 100.0, 200.0};
    // The Z window of 100 to 200 would fail Z 2.5, but that check is disabled.
    EXPECT_EQ(verdictFor(channel(1, 0, 2.5, 0), limits), Verdict::Passed);
}

TEST(Judge, ChannelOnePassingAndChannelTwoFailingGivesMask00009) {
    ChannelResults results{};
    results[0] = channel(1.1, 0, 0, 0);
    results[1] = channel(1.5, 0, 0, 0);
    const Judgement j = judge(results, only(Check::Resistance, 1.0, 1.2), sameTemperatures());
    // Channel 0 passed is 01 in bits 0 and 1, and channel 1 failed is 10 in bits 2 and 3; together
    // they make 1001, which is 9.
    EXPECT_EQ(j.mask, 9u);
    EXPECT_EQ(j.text, "00009");
}

TEST(Judge, ChannelsWithoutCompleteResultsAreNotJudged) {
    ChannelResults results{};
    for (auto& r : results) r = channel(5.0, 0, 0, 0);  // all would fail
    results[0].present = false;
    results[1].valid = {true, false};
    results[2].valid = {false, true};
    // Resistance Mode: present with a resistance, no polarity measured.
    results[3].valid = {false, false};
    const Judgement j = judge(results, only(Check::Resistance, 1.0, 1.2), sameTemperatures());
    // A missing polarity, or both missing, leaves a channel not judged, which is 00 in the mask.
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(verdictOf(j.mask, ch), Verdict::NotJudged) << ch;
    for (int ch = 4; ch < kChannelCount; ++ch) EXPECT_EQ(verdictOf(j.mask, ch), Verdict::Failed) << ch;
    // The four unjudged channels give the two low zero digits, and each pair of failed channels
    // gives A, binary 1010.
    EXPECT_EQ(j.text, "AAA00");
}

TEST(Judge, FailedPolarityCheckFailsTheChannelOnlyWhenTheOptionIsOn) {
    ChannelResult reversed = channel(1.1, 0, 0, 0);
    reversed.polarityCorrect = false;
    const LimitSet limits = only(Check::Resistance, 1.0, 1.2);
    JudgeContext context = sameTemperatures();
    EXPECT_EQ(verdictFor(reversed, limits, context), Verdict::Passed);
    context.polarityCheck = true;
    EXPECT_EQ(verdictFor(reversed, limits, context), Verdict::Failed);
    reversed.polarityCorrect = true;
    EXPECT_EQ(verdictFor(reversed, limits, context), Verdict::Passed);
}

TEST(Judge, CorrectedValuesAreRecomputedStoredAndJudged) {
    ChannelResults results{};
    results[2] = channel(1.0, 50.0, 1.0, 1.0);
    results[5] = channel(1.0, 50.0, 1.0, 1.0);
    JudgeContext context = sameTemperatures();
    std::vector<int> seen;
    // The hook is called once for each channel with results, in rising order, and its changes are
    // kept in the results.
    context.recalculate = [&](int ch, ChannelResult& r) {
        seen.push_back(ch);
        r.z = {3.0, 3.2};
        r.dTmax = {66.0, 68.0};
    };
    // Channel 2's Z mean after the hook is 3.1, inside 3.0 to 3.2.
    const Judgement j = judge(results, only(Check::Z, 3.0, 3.2), context);
    EXPECT_EQ(seen, (std::vector<int>{2, 5}));
    EXPECT_EQ(verdictOf(j.mask, 2), Verdict::Passed);
    EXPECT_DOUBLE_EQ(results[5].z[1], 3.2);
    EXPECT_DOUBLE_EQ(results[5].dTmax[0], 66.0);
}

TEST(PassFailMask, VerdictsUseTwoBitsPerChannelAndTextHasAtLeastFiveDigits) {
    PassFailMask mask = 0;
    mask = withVerdict(mask, 9, Verdict::Failed);
    // Channel 9 uses bits 18 and 19, and Failed is 2 there, giving 0x80000.
    EXPECT_EQ(mask, 2u << 18);
    EXPECT_EQ(maskText(mask), "80000");
    // Setting another verdict replaces the old pair rather than adding to it.
    mask = withVerdict(mask, 9, Verdict::Passed);
    EXPECT_EQ(verdictOf(mask, 9), Verdict::Passed);
    EXPECT_EQ(maskText(0), "00000");
    // A text longer than five digits is kept in full and written in upper case.
    EXPECT_EQ(maskText(0xABCDEF), "ABCDEF");
}

}  // namespace
}  // namespace zm::limits
