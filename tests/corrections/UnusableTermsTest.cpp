/*
 * Checks unusableTerms, which lists each correction term a cooler record cannot give along with a
 * reason, and unusableTermsNotice, which turns that list into operator text. The tests then feed
 * the same spoiled records through termCoefficients and fullRecalculation. They show that an
 * unusable term counts as 0 while the other terms and the batch's Z survive. Only a fault of the
 * module itself blanks its Z.
 */
#include "corrections/UnusableTerms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corrections/CorrectionFixtures.h"
#include "corrections/Recalculation.h"
#include "corrections/Results.h"

namespace zm {
namespace {

using Spoil = void (*)(CoolerRecord&);

// Keeps only the term of each entry, in the order unusableTerms reports them, so the cases can
// compare against a plain list.
std::vector<Term> termsOf(const std::vector<UnusableTerm>& unusable) {
    std::vector<Term> out;
    for (const UnusableTerm& u : unusable) out.push_back(u.term);
    return out;
}

TEST(UnusableTerms, NamesEachTermTheRecordCannotGiveWithItsReason) {
    struct Case {
        const char* what;
        CoolerMode mode;
        Spoil spoil;
        std::vector<Term> terms;
        std::string notice;
    };
    // Terms come in the order inter-pellets, Joule heating, leading wires, and the notice has one
    // line per term joined by newlines. Several spoiled fields for one term share a line, as in
    // "the wire length and the wire cross-section are 0".
    const Case cases[] = {
        {"complete single-stage record", CoolerMode::SingleStage, [](CoolerRecord&) {}, {}, ""},
        {"wire length 0", CoolerMode::SingleStage, [](CoolerRecord& r) { r.wireLength = 0; },
         {Term::JouleHeating},
         "Correction \"Joule heating\" is taken as 0: in the cooler type record the wire length is 0."},
        {"wire diameter 0", CoolerMode::SingleStage, [](CoolerRecord& r) { r.wireDiameter = 0; },
         {Term::JouleHeating, Term::LeadingWires},
         "Correction \"Joule heating\" is taken as 0: in the cooler type record the wire cross-section is 0.\n"
         "Correction \"Leading wires\" is taken as 0: in the cooler type record the wire cross-section is 0."},
        {"both wire figures 0, heat sink", CoolerMode::SingleStageHeatSink,
         [](CoolerRecord& r) { r.wireLength = r.wireDiameter = 0; },
         {Term::JouleHeating, Term::LeadingWires},
         "Correction \"Joule heating\" is taken as 0: in the cooler type record the wire length and the wire "
         "cross-section are 0.\n"
         "Correction \"Leading wires\" is taken as 0: in the cooler type record the wire cross-section is 0."},
        {"no pellets", CoolerMode::SingleStage, [](CoolerRecord& r) { r.pellets = 0; },
         {Term::InterPellets, Term::JouleHeating},
         "Correction \"Inter-pellets input\" is taken as 0: in the cooler type record the pellets number is 0.\n"
         "Correction \"Joule heating\" is taken as 0: in the cooler type record the pellets number is 0."},
        {"negative pellet height", CoolerMode::SingleStage, [](CoolerRecord& r) { r.pelletHeight = -1.6; },
         {Term::JouleHeating},
         "Correction \"Joule heating\" is taken as 0: in the cooler type record the pellets height is below 0."},
        {"no cold side", CoolerMode::SingleStage, [](CoolerRecord& r) { r.coldB = 0; },
         {Term::InterPellets, Term::JouleHeating}, ""},
        {"two stage: wires do not enter Joule heating", CoolerMode::TwoStage,
         [](CoolerRecord& r) { r.wireLength = r.wireDiameter = 0; }, {Term::LeadingWires}, ""},
        {"two stage: no cold stage", CoolerMode::TwoStage, [](CoolerRecord& r) { r.pellets = 0; },
         {Term::InterPellets},
         "Correction \"Inter-pellets input\" is taken as 0: in the cooler type record the pellets number of the "
         "cold stage is 0."},
        {"two stage: hot side and height", CoolerMode::TwoStage,
         [](CoolerRecord& r) { r.hotA = 0; r.pelletHeight = 0; }, {Term::InterPellets},
         "Correction \"Inter-pellets input\" is taken as 0: in the cooler type record the hot side size and the "
         "pellets height are 0."},
        {"two stage: cold side is not used", CoolerMode::TwoStage, [](CoolerRecord& r) { r.coldA = 0; }, {}, ""},
    };
    for (const Case& c : cases) {
        CorrectionInputs in = test::singleStageInputs();
        // Two-stage cases start from the two-stage record; the heat-sink mode keeps the
        // single-stage record.
        if (c.mode == CoolerMode::TwoStage) in.record = test::twoStageRecord();
        in.mode = c.mode;
        c.spoil(in.record);
        EXPECT_EQ(termsOf(unusableTerms(in.record, in.mode)), c.terms) << c.what;
        // A notice is compared only when one is given or no term is expected, so cases that list
        // terms with an empty notice check the terms alone.
        if (!c.notice.empty() || c.terms.empty()) {
            EXPECT_EQ(unusableTermsNotice(in), c.notice) << c.what;
        }
    }
}

TEST(UnusableTerms, NothingIsSaidWithoutAUsableRecord) {
    CorrectionInputs in = test::singleStageInputs();
    in.record.wireDiameter = 0;
    in.geometryValid = false;  // "Default" or a record with missing parameters
    // No notice is given without a valid geometry, even though a wire diameter of 0 would
    // otherwise name two terms.
    EXPECT_EQ(unusableTermsNotice(in), "");
}

// Every term the record's check passes can be formed from the record for a
// sound module: the check leaves nothing to blank a whole batch.
TEST(UnusableTerms, ATermTheCheckPassesIsFormedForASoundModule) {
    // Each spoil zeroes one field or a pair of fields; index 0 leaves the record whole, and the
    // loop below tries every spoil in all three modes.
    const Spoil spoils[] = {
        [](CoolerRecord&) {},
        [](CoolerRecord& r) { r.wireLength = 0; },
        [](CoolerRecord& r) { r.wireDiameter = 0; },
        [](CoolerRecord& r) { r.pelletHeight = 0; },
        [](CoolerRecord& r) { r.pelletB = 0; },
        [](CoolerRecord& r) { r.coldA = r.coldB = 0; },
        [](CoolerRecord& r) { r.hotA = r.hotB = 0; },
        [](CoolerRecord& r) { r.pellets = 0; },
        [](CoolerRecord& r) { r.hotPellets = 0; },
        [](CoolerRecord& r) { r.ceramics = 0; },
        [](CoolerRecord& r) { r.wireResistivity = 0; },
    };
    CorrectionState state;  // Default, all three terms on
    for (CoolerMode mode : {CoolerMode::SingleStage, CoolerMode::SingleStageHeatSink, CoolerMode::TwoStage}) {
        for (std::size_t i = 0; i < std::size(spoils); ++i) {
            CorrectionInputs in = test::singleStageInputs();
            if (mode == CoolerMode::TwoStage) in.record = test::twoStageRecord();
            in.mode = mode;
            in.heatSink = {40, 40, 5, 0.2};
            spoils[i](in.record);
            // usable must hold for every spoil in every mode, so no field that the check lets
            // through leaves K without a value.
            const TermCoefficients k = termCoefficients(state, in, true, 2.0);
            EXPECT_TRUE(k.usable()) << "spoil " << i << " mode " << static_cast<int>(mode);
            for (const UnusableTerm& u : unusableTerms(in.record, mode)) {
                const std::optional<double>& term =
                    u.term == Term::InterPellets ? k.k1 : u.term == Term::JouleHeating ? k.k2 : k.k3;
                EXPECT_EQ(term, 0.0) << "spoil " << i << ": a term the record cannot give counts as 0";
            }
        }
    }
}

// A wire of length or diameter 0 must not blank Z of every channel: the
// term it spoils counts as 0 and the others still correct Z.
TEST(UnusableTerms, OneUnusableTermLeavesZOfTheBatch) {
    for (Spoil spoil : {Spoil([](CoolerRecord& r) { r.wireDiameter = 0; }),
                        Spoil([](CoolerRecord& r) { r.wireLength = 0; })}) {
        CorrectionInputs in = test::singleStageInputs();
        spoil(in.record);
        CorrectionState state;
        ChannelResults results{};
        // Three present channels with resistances 2.0, 2.1 and 2.2 give three rows, each checked
        // below.
        for (int ch = 0; ch < 3; ++ch) {
            results[ch].present = true;
            results[ch].valid = {true, true};
            results[ch].resistance = 2.0 + ch * 0.1;
            results[ch].amplitude = {1.2, 1.1};
            results[ch].ohmicVoltage = {0.5, 0.5};
            results[ch].timeConstant = {10.0, 12.0};
        }
        // Uses default options and the invariant format; the state is the default choice, as in
        // the test above.
        const GridUpdate update = fullRecalculation(results, state, in, {}, NumberFormat::invariant());
        for (int ch = 0; ch < 3; ++ch) {
            const TermCoefficients k = update.rows[ch].coefficients;
            ASSERT_TRUE(k.usable()) << ch;
            EXPECT_EQ(*k.k2, 0.0) << ch;
            EXPECT_GT(*k.k1, 0.0) << "the inter-pellets input still corrects";
            // With K2 at 0, K reduces to 1 + K1 + K3.
            EXPECT_NEAR(k.k, 1 + *k.k1 + *k.k3, 1e-15);
            const double rawZ = 1000 * 1.2 / ((in.ambientC + 273.15) * 0.5);
            // Z uses the product form; with K2 = 0, its divisor 1 + K2 is 1.
            EXPECT_NEAR(results[ch].z[0], rawZ * (1 + *k.k1) * (1 + *k.k3), 1e-9) << ch;
            // The cells are dereferenced, so the test expects the Z and ΔTmax cells to be written,
            // and written with text.
            EXPECT_FALSE(update.rows[ch].cells[kColZ]->empty()) << ch;
            EXPECT_FALSE(update.rows[ch].cells[kColDTmax]->empty()) << ch;
        }
    }
}

// What the record can give, a module can still spoil: a shorted module (R
// not above the wire resistance) has no Z, the others keep theirs.
TEST(UnusableTerms, AShortedModuleStillHasNoZ) {
    CorrectionInputs in = test::singleStageInputs();
    CorrectionState state;
    ChannelResults results{};
    // Both channels are identical apart from resistance, so only the module itself can explain the
    // missing Z.
    for (int ch = 0; ch < 2; ++ch) {
        results[ch].present = true;
        results[ch].valid = {true, true};
        results[ch].amplitude = {1.2, 1.1};
        results[ch].ohmicVoltage = {0.5, 0.5};
    }
    results[0].resistance = 2.0;
    results[1].resistance = 0.01;  // below the 0.0178 Ohm of the wires
    const GridUpdate update = fullRecalculation(results, state, in, {}, NumberFormat::invariant());
    EXPECT_FALSE(update.rows[0].cells[kColZ]->empty());
    // The shorted channel's Z cell is written as an empty string rather than left alone, and its
    // stored Z is NaN.
    EXPECT_EQ(*update.rows[1].cells[kColZ], "");
    EXPECT_TRUE(std::isnan(results[1].z[0]));
}

}  // namespace
}  // namespace zm
