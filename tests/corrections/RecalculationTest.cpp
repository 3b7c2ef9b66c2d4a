/*
 * Drives fullRecalculation and polarityUpdate over a ChannelResults array and inspects the
 * returned GridUpdate. Each row holds optional cells: an empty optional means the cell is left
 * alone, and an empty string means it is cleared. The calls also write Z and ΔTmax back into the
 * results, which the tests read directly. Captions appear only for the Default choice with a
 * present current channel.
 */
#include "corrections/Recalculation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "corrections/CorrectionFixtures.h"
#include "corrections/Results.h"

namespace zm {
namespace {

const NumberFormat kComma{',', '.'};

// Builds a present channel that is valid in both polarities, with the given resistance and
// per-polarity amplitudes and ohmic voltages, and time constants 10 and 12 whose mean is 11.
ChannelResult measured(double resistance, double a0, double v0, double a1, double v1) {
    ChannelResult r;
    r.present = true;
    r.valid = {true, true};
    r.resistance = resistance;
    r.amplitude = {a0, a1};
    r.ohmicVoltage = {v0, v1};
    r.timeConstant = {10.0, 12.0};
    return r;
}

class Recalculation : public ::testing::Test {
protected:
    void SetUp() override {
        // Channel 0 is complete, channel 3 lacks the polarity-0 ohmic voltage, and channel 5 is
        // valid only in polarity 0 with its polarity marked correct; every other channel stays
        // absent.
        results[0] = measured(2.0, 1.2, 0.5, 1.1, 0.5);
        results[3] = measured(2.0, 1.2, 0.0, 1.1, 0.5);  // no ohmic voltage in polarity 0
        results[5] = measured(2.0, 1.2, 0.5, 1.1, 0.5);
        results[5].valid[1] = false;
        results[5].polarityCorrect = true;
        in.ambientC = 30.0;
        in.referenceC = 20.0;
        state.choice = CorrectionChoice::None;
    }
    // Uncorrected Z from amplitude and ohmic voltage at the ambient in kelvin; for a = 1.2, v =
    // 0.5 at 30 °C it is 1200 / 151.575 ≈ 7.917.
    static double rawZ(double a, double v, double ambient) { return 1000 * a / ((ambient + 273.15) * v); }

    ChannelResults results{};
    CorrectionState state;
    CorrectionInputs in = test::singleStageInputs();
    RecalculationOptions options{0, true};
};

TEST_F(Recalculation, FullRecalculationWritesEveryPresentRow) {
    const GridUpdate u = fullRecalculation(results, state, in, options, kComma);
    const RowUpdate& row = u.rows[0];
    // The same 1.90476 that referenceResistance gives for 2.0 Ohm referred from 30 °C to 20 °C,
    // printed with the decimal comma.
    EXPECT_EQ(row.cells[kColR], "1,905");
    const double z0 = rawZ(1.2, 0.5, 30), z1 = rawZ(1.1, 0.5, 30);
    EXPECT_DOUBLE_EQ(results[0].z[0], z0);
    EXPECT_EQ(row.cells[kColZMinus], formatFixed(z0, 3, 2, kComma));
    EXPECT_EQ(row.cells[kColZ], formatFixed((z0 + z1) / 2, 3, 2, kComma));
    // ΔTmax is taken at the 20 °C reference temperature, not at the 30 °C ambient.
    EXPECT_EQ(row.cells[kColDTmaxMinus], formatFixed(*deltaTmaxSingleStage(z0, 20), 3, 2, kComma));
    EXPECT_EQ(row.cells[kColTconst], "11,00");
    // Row 0 never sets polarityCorrect, so its check reads NOK, while row 5 sets it and reads OK.
    EXPECT_EQ(row.cells[kColCheck], "NOK");
    EXPECT_FALSE(row.cells[0]);

    // Absent channels are not touched.
    for (int ch : {1, 2, 4, 6, 9})
        for (const auto& c : u.rows[ch].cells) EXPECT_FALSE(c) << ch;

    // A polarity without ohmic voltage has no Z and no ΔTmax: empty cells, no number.
    EXPECT_EQ(u.rows[3].cells[kColZMinus], "");
    EXPECT_EQ(u.rows[3].cells[kColDTmaxMinus], "");
    EXPECT_EQ(u.rows[3].cells[kColZ], "");
    EXPECT_TRUE(std::isnan(results[3].z[0]));
    EXPECT_NE(u.rows[3].cells[kColZPlus], "");

    // Valid in polarity 0 only (a cancelled run): that polarity follows the
    // corrections; the other polarity and the means, which would be left
    // over from an earlier run, are not written.
    EXPECT_EQ(u.rows[5].cells[kColZMinus], formatFixed(z0, 3, 2, kComma));
    EXPECT_EQ(u.rows[5].cells[kColTconstMinus], "10,00");
    for (int c : {kColDTmaxPlus, kColDTmax, kColZPlus, kColZ, kColTconstPlus, kColTconst})
        EXPECT_FALSE(u.rows[5].cells[c]) << c;
    EXPECT_EQ(u.rows[5].cells[kColCheck], "OK");
    EXPECT_FALSE(u.captions);  // None leaves the captions alone
}

TEST_F(Recalculation, DefaultCaptionsComeFromTheCurrentChannel) {
    state.choice = CorrectionChoice::Default;
    in.ambientC = 25.0;
    results[0].resistance = 2.0;
    results[5].resistance = 1.0;
    options.currentChannel = 0;
    const GridUpdate u = fullRecalculation(results, state, in, options, NumberFormat::invariant());
    ASSERT_TRUE(u.captions);
    // With Default at 25 °C and R = 2.0, these captions show the inter-pellets term 0.0180883 and
    // the leading-wires term 0.0089928 rounded to five decimals.
    EXPECT_EQ(u.captions->interPellets, "Inter-pellets input = 0.01809");
    EXPECT_EQ(u.captions->leadingWires, "Leading wires = 0.00899");
    // rfind from position 0 matches only at the start, so this checks that the total caption
    // begins with the text.
    EXPECT_EQ(u.captions->total.rfind("Default = 1.0", 0), 0u);
    EXPECT_GT(u.rows[0].coefficients.k, 1.0);

    options.currentChannel = 4;  // absent: no captions
    EXPECT_FALSE(fullRecalculation(results, state, in, options, NumberFormat::invariant()).captions);
}

TEST_F(Recalculation, TwoStageLeavesTheDeltaTmaxColumnsAlone) {
    in.mode = CoolerMode::TwoStage;
    in.record = test::twoStageRecord();
    const GridUpdate u = fullRecalculation(results, state, in, options, kComma);
    for (int col : {kColDTmaxMinus, kColDTmaxPlus, kColDTmax}) EXPECT_FALSE(u.rows[0].cells[col]) << col;
    EXPECT_TRUE(u.rows[0].cells[kColZ]);
    // ΔTmax is still computed in two-stage mode and stored in the results; only its grid cells are
    // not written.
    EXPECT_GT(results[0].dTmax[0], *deltaTmaxSingleStage(results[0].z[0], 20));  // computed and stored
}

TEST_F(Recalculation, PolarityUpdatesWriteTheirOwnColumns) {
    options.polarityCheck = false;
    const GridUpdate minus = polarityUpdate(results, 0, state, in, options, kComma);
    const RowUpdate& m = minus.rows[5];  // valid in polarity 0 only
    EXPECT_TRUE(m.cells[kColDTmaxMinus] && m.cells[kColZMinus] && m.cells[kColTconstMinus]);
    // A polarity update writes only its own polarity's columns; R, the other polarity's cells, the
    // means and the check column stay untouched.
    EXPECT_FALSE(m.cells[kColR] || m.cells[kColZPlus] || m.cells[kColZ] || m.cells[kColCheck]);
    EXPECT_DOUBLE_EQ(results[5].z[0], rawZ(1.2, 0.5, 30));

    results[7] = measured(2.0, 1.2, 0.5, 1.1, 0.5);
    results[7].valid[0] = false;  // the plus polarity alone has no mean
    const GridUpdate plus = polarityUpdate(results, 1, state, in, options, kComma);
    for (const auto& c : plus.rows[5].cells) EXPECT_FALSE(c);  // not valid in polarity 1
    EXPECT_TRUE(plus.rows[7].cells[kColZPlus] && plus.rows[7].cells[kColTconstPlus]);
    EXPECT_FALSE(plus.rows[7].cells[kColZ] || plus.rows[7].cells[kColDTmax] || plus.rows[7].cells[kColTconst]);
    const RowUpdate& p = plus.rows[0];
    // Row 0 is valid in both polarities, so the polarity-1 update also writes the means.
    EXPECT_TRUE(p.cells[kColZPlus] && p.cells[kColZ] && p.cells[kColDTmax] && p.cells[kColTconst]);
    EXPECT_FALSE(p.cells[kColZMinus] || p.cells[kColR]);
    // Polarity index 2 is neither polarity and writes no mean.
    EXPECT_TRUE(polarityUpdate(results, 2, state, in, options, kComma).rows[0].cells[kColZ] == std::nullopt);
}

}  // namespace
}  // namespace zm
