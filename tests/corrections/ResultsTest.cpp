/*
 * Checks the correction arithmetic. termCoefficients forms the three terms and K from a
 * CorrectionState and CorrectionInputs, and correctedZ uses them to turn amplitude and ohmic
 * voltage into Z. The ΔTmax and reference-resistance helpers are tested after that. Impossible
 * inputs give an empty optional rather than a number.
 */
#include "corrections/Results.h"

#include <gtest/gtest.h>

#include "common/NumberFormat.h"
#include "corrections/CorrectionFixtures.h"

namespace zm {
namespace {

const NumberFormat kDot = NumberFormat::invariant();

// A = 1.2 mV, V_R = 0.5 mV at 25 °C.
constexpr double kA = 1.2, kV = 0.5, kAmbient = 25.0;
// 1200 / (298.15 × 0.5) ≈ 8.0496, the uncorrected Z that every choice starts from.
const double kRawZ = 1000 * kA / ((kAmbient + 273.15) * kV);

// Multiplication and 1.0 are only defaults here, so the None and Default cases need to give only
// the choice.
CorrectionState choice(CorrectionChoice c, ManualOperand op = ManualOperand::Multiplication, double coefficient = 1.0) {
    CorrectionState s;
    s.choice = c;
    s.operand = op;
    s.manualCoefficient = coefficient;
    return s;
}

TEST(CorrectedZ, NoneAndManualChoices) {
    const CorrectionInputs in = test::singleStageInputs(kAmbient);
    struct Case { const char* what; CorrectionState state; double expected; };
    const Case cases[] = {
        {"none", choice(CorrectionChoice::None), kRawZ},
        {"times 0 means times 1", choice(CorrectionChoice::Manual, ManualOperand::Multiplication, 0.0), kRawZ},
        {"times 1.1", choice(CorrectionChoice::Manual, ManualOperand::Multiplication, 1.1), 1.1 * kRawZ},
        {"plus 0.5", choice(CorrectionChoice::Manual, ManualOperand::Addition, 0.5), kRawZ + 0.5},
        {"plus 0", choice(CorrectionChoice::Manual, ManualOperand::Addition, 0.0), kRawZ},
    };
    for (const Case& c : cases) {
        // The 2.0 is the module resistance that the leading-wires term sets against the wire
        // resistance, as the 0.01 case below shows.
        const TermCoefficients k = termCoefficients(c.state, in, true, 2.0);
        // Neither None nor Manual forms the terms, so computed stays false.
        EXPECT_FALSE(k.computed) << c.what;
        const auto z = correctedZ(c.state, k, in.ambientC, kA, kV);
        ASSERT_TRUE(z) << c.what;
        EXPECT_NEAR(*z, c.expected, 1e-12) << c.what;
    }
    // An operand the program does not know gives no Z rather than 0.
    const CorrectionState odd = choice(CorrectionChoice::Manual, static_cast<ManualOperand>(7), 2.0);
    EXPECT_FALSE(correctedZ(odd, termCoefficients(odd, in, true, 2.0), kAmbient, kA, kV));
}

TEST(CorrectedZ, DefaultUsesTheTermsInProductForm) {
    CorrectionInputs in = test::singleStageInputs(kAmbient);
    const CorrectionState state = choice(CorrectionChoice::Default);
    const TermCoefficients k = termCoefficients(state, in, true, 2.0);
    ASSERT_TRUE(k.computed && k.usable());
    EXPECT_NEAR(*k.k1, 0.0180883, 5e-8);
    EXPECT_NEAR(*k.k3, 0.0089928, 5e-8);
    // K is reported as the sum 1 + K1 − K2 + K3, while Z below uses the product form, so K alone
    // does not reproduce Z.
    EXPECT_NEAR(k.k, 1 + *k.k1 - *k.k2 + *k.k3, 1e-15);
    const double expected = kRawZ * (1 + *k.k1) * (1 + *k.k3) / (1 + *k.k2);
    EXPECT_NEAR(*correctedZ(state, k, kAmbient, kA, kV), expected, 1e-12);

    // All terms off: K = 1 and the raw Z.
    CorrectionState off = state;
    off.flags = {0, 0, 2};
    const TermCoefficients none = termCoefficients(off, in, true, 2.0);
    EXPECT_EQ(formatFixed(none.k, 5, 5, kDot), "1.00000");
    EXPECT_EQ(*none.k1, 0.0);
    EXPECT_NEAR(*correctedZ(off, none, kAmbient, kA, kV), kRawZ, 1e-12);

    // No usable record, or an absent channel: K = 1 and the raw Z.
    in.geometryValid = false;
    // With geometryValid false no terms are formed and K falls back to 1.
    const TermCoefficients noRecord = termCoefficients(state, in, true, 2.0);
    EXPECT_FALSE(noRecord.computed);
    EXPECT_EQ(noRecord.k, 1.0);
    EXPECT_NEAR(*correctedZ(state, noRecord, kAmbient, kA, kV), kRawZ, 1e-12);
}

TEST(CorrectedZ, TwoStageHasNoJouleHeatingTerm) {
    CorrectionInputs in = test::singleStageInputs(23.4);
    in.mode = CoolerMode::TwoStage;
    in.record = test::twoStageRecord();
    const TermCoefficients k = termCoefficients(choice(CorrectionChoice::Default), in, true, 2.0);
    EXPECT_EQ(k.k2, 0.0);
    EXPECT_NEAR(*k.k1, 0.0634736, 5e-7);
    const double z = *correctedZ(choice(CorrectionChoice::Default), k, 23.4, kA, kV);
    const double raw = 1000 * kA / ((23.4 + 273.15) * kV);
    // K1 alone would give about 1.063, so these bounds admit the small remaining terms but reject
    // a runaway one.
    EXPECT_GT(z / raw, 1.05);
    EXPECT_LT(z / raw, 1.1);  // a correction, not a factor of 26
}

TEST(CorrectedZ, ImpossibleInputsGiveNoValue) {
    const CorrectionInputs in = test::singleStageInputs();
    const CorrectionState state = choice(CorrectionChoice::Default);
    EXPECT_FALSE(correctedZ(state, termCoefficients(state, in, true, 2.0), 25, kA, 0.0));   // V_R = 0
    EXPECT_FALSE(correctedZ(state, termCoefficients(state, in, true, 0.01), 25, kA, kV));  // R below R_w
    EXPECT_FALSE(correctedZ(state, termCoefficients(state, in, true, 2.0), -273.15, kA, kV));
    // The same channel with the failing term switched off corrects again.
    CorrectionState noWires = state;
    noWires.flags = {1, 0, 0};
    EXPECT_TRUE(correctedZ(noWires, termCoefficients(noWires, in, true, 0.01), 25, kA, kV));
}

TEST(DeltaTmax, SingleStageClosedForm) {
    const auto dt = deltaTmaxSingleStage(2.5, 25.0);
    ASSERT_TRUE(dt);
    EXPECT_NEAR(*dt, 66.866, 5e-4);
    // 66.866 rounded to three significant figures is 66.9, then printed with two decimals as
    // 66.90.
    EXPECT_EQ(formatFixed(*dt, 3, 2, kDot), "66.90");
    for (double z : {0.0, -1.0}) EXPECT_FALSE(deltaTmaxSingleStage(z, 25.0)) << z;
}

TEST(DeltaTmax, TwoStageSearchFindsTheMaximum) {
    // Coarse independent scan of the same expression for n = 254 / 62 = 4.
    const double z = 0.0025, th = 298.15;
    // The scan steps x from 1e-4 to 1.9999 and keeps the largest value of the two-stage
    // expression, with a hot side of 298.15 K.
    double best = -1;
    for (int k = 1; k < 20000; ++k) {
        const double x = k * 1e-4, n = 4;
        const double tail = x * x / (2 * z * (1 + x));
        best = std::max(best, th - tail - (x * x * (n + 1) / (2 * z) + n * 298 + tail) / ((1 + x) * ((n - 1) * x + n + 1) - 1));
    }
    const auto dt = deltaTmaxTwoStage(2.5, 25.0, 254, 62);
    ASSERT_TRUE(dt);
    EXPECT_NEAR(*dt, best, 1e-9);
    EXPECT_GT(*dt, *deltaTmaxSingleStage(2.5, 25.0));  // two stages reach further
}

TEST(DeltaTmax, TwoStageGuards) {
    struct Case { const char* what; double z; int hot, cold, steps; };
    // The last case keeps valid inputs but allows only 100 search steps, so running out of steps
    // alone gives no value.
    for (const Case& c : {Case{"Z zero", 0.0, 254, 62, kTwoStageSearchSteps}, {"Z negative", -2.5, 254, 62, kTwoStageSearchSteps},
                          {"no cold stage", 2.5, 254, 0, kTwoStageSearchSteps}, {"fewer hot pellets", 2.5, 30, 62, kTwoStageSearchSteps},
                          {"search bound reached", 2.5, 254, 62, 100}})
        EXPECT_FALSE(deltaTmaxTwoStage(c.z, 25.0, c.hot, c.cold, c.steps)) << c.what;

    CorrectionInputs in = test::singleStageInputs();
    in.mode = CoolerMode::TwoStage;
    in.geometryValid = false;
    // The combined deltaTmax reports −1 instead of an empty optional when the two-stage geometry
    // is not valid.
    EXPECT_EQ(deltaTmax(in, 2.5), -1.0);
}

TEST(ReferenceResistance, ReferredToTheReferenceTemperature) {
    const auto r = referenceResistance(2.0, 30.0, 20.0);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 1.90476, 5e-6);
    // 1.90476 at four significant figures and three decimals reads 1.905.
    EXPECT_EQ(formatFixed(*r, 4, 3, kDot), "1.905");
    // Equal measuring and reference temperatures return R unchanged.
    EXPECT_EQ(referenceResistance(2.0, 20.0, 20.0), 2.0);
    EXPECT_FALSE(referenceResistance(2.0, -200.0, 0.0));  // divisor not positive
}

}  // namespace
}  // namespace zm
