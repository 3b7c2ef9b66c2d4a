#include "corrections/Terms.h"

#include <gtest/gtest.h>

#include "corrections/AirProperties.h"
#include "corrections/CorrectionFixtures.h"

namespace zm {
namespace {

TEST(Terms, LeadingWiresOfATypicalWire) {
    const CoolerRecord r = test::singleStageRecord();
    EXPECT_NEAR(*terms::wireResistance(r), 0.0178254, 5e-8);
    EXPECT_NEAR(*terms::leadingWires(r, 2.0), 0.0089928, 5e-8);
}

TEST(Terms, InterPelletsInputOfASingleStageCooler) {
    const CoolerRecord r = test::singleStageRecord();
    // fill factor 254 * 1.96 / 900 = 0.553156: air term 0.0140020, radiation term 0.0040862
    EXPECT_NEAR(*terms::interPelletsSingleStage(r, 25.0), 0.0180883, 5e-8);
    // Without an ambient report the term works at 273 K.
    const double phi = 254 * 1.96 / 900;
    const double at273 = (1 / phi - 1) * (0.026 / 1.5) + 273.0 * 273 * 273 * (0.8 * 5.6e-8 * 4) * 1.6e-3 * (1 / phi - 1) / 1.5;
    EXPECT_NEAR(*terms::interPelletsSingleStage(r, 0.0), at273, 1e-12);
}

TEST(Terms, InterPelletsInputOfATwoStageCoolerIsASmallCorrection) {
    const CoolerRecord r = test::twoStageRecord();
    const auto k1 = terms::interPelletsTwoStage(r, 23.4);
    ASSERT_TRUE(k1);
    // Lengths in metres, like the single-stage term: about 0.063. With the
    // lengths left in millimetres the radiation parts made it about 25.
    EXPECT_NEAR(*k1, 0.0634736, 5e-7);
}

TEST(Terms, JouleHeatingOfASingleStageCooler) {
    // Reference values worked out separately from the formulas.
    CorrectionInputs in = test::singleStageInputs();
    EXPECT_NEAR(*air::naturalConvection(298, 0.03), 6.149961667577854, 1e-9);
    EXPECT_NEAR(*terms::jouleHeating(in.record, in, 2.0), -0.011837122308746801, 1e-12);

    in.mode = CoolerMode::SingleStageHeatSink;
    EXPECT_EQ(terms::jouleHeating(in.record, in, 2.0), 0.0);  // heat sink not applied yet
    in.heatSink = {40, 40, 5, 0.2};
    EXPECT_NEAR(*terms::jouleHeating(in.record, in, 2.0), 0.004502309904784493, 1e-12);
    in.heatSink.sl = 0;
    EXPECT_EQ(terms::jouleHeating(in.record, in, 2.0), 0.0);
}

TEST(Terms, MeaninglessGeometryGivesNoTerm) {
    struct Case { const char* what; void (*spoil)(CoolerRecord&); bool k1, k2, k3; };
    const Case cases[] = {
        {"no pellets", [](CoolerRecord& r) { r.pellets = 0; }, false, false, true},
        {"no pellet height", [](CoolerRecord& r) { r.pelletHeight = 0; }, true, false, true},
        {"no pellet area", [](CoolerRecord& r) { r.pelletA = 0; }, false, false, true},
        {"no cold side", [](CoolerRecord& r) { r.coldA = r.coldB = 0; }, false, false, true},
        {"no wire", [](CoolerRecord& r) { r.wireDiameter = 0; }, true, false, false},
        {"zero wire length", [](CoolerRecord& r) { r.wireLength = 0; }, true, false, true},  // R_w = 0, but G_h divides by it
    };
    for (const Case& c : cases) {
        CorrectionInputs in = test::singleStageInputs();
        c.spoil(in.record);
        EXPECT_EQ(terms::interPelletsSingleStage(in.record, 25).has_value(), c.k1) << c.what;
        EXPECT_EQ(terms::jouleHeating(in.record, in, 2.0).has_value(), c.k2) << c.what;
        EXPECT_EQ(terms::leadingWires(in.record, 2.0).has_value(), c.k3) << c.what;
    }
    // A module no more resistive than its wires.
    const CorrectionInputs in = test::singleStageInputs();
    EXPECT_FALSE(terms::leadingWires(in.record, 0.0178));
    EXPECT_FALSE(terms::jouleHeating(in.record, in, 0.0));

    CoolerRecord two = test::twoStageRecord();
    two.pellets = 0;  // no cold stage
    EXPECT_FALSE(terms::interPelletsTwoStage(two, 25));
    two = test::twoStageRecord();
    two.hotA = 0;
    EXPECT_FALSE(terms::interPelletsTwoStage(two, 25));
}

}  // namespace
}  // namespace zm
