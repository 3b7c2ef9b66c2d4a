// The one mapping of a finished run onto what the results database keeps,
// shared by the window, `measure` and `sweep`.
#include <gtest/gtest.h>

#include "recording/BenchFacts.h"
#include "recording/StoredRunBuilder.h"

namespace zm {
namespace {

// A present channel with both polarities valid and every figure filled. Each pair holds the minus
// polarity first and then plus, as the stored fitMinus and fitPlus fields show.
ChannelResult measuredChannel(double resistance) {
    ChannelResult r;
    r.present = true;
    r.valid = {true, true};
    r.resistance = resistance;
    r.amplitude = {12.0, 12.5};
    r.ohmicVoltage = {30.0, 31.0};
    r.timeConstant = {1.0, 1.1};
    r.dTmax = {60.0, 61.0};
    r.z = {2.5, 2.6};
    return r;
}

// Shared inputs for one stored run. Only result indices 0 and 3 (channels 1 and 4) are present,
// and channel 4 has a valid minus polarity only.
struct Fixture {
    RunSetup setup;
    ModuleIdentity identity;
    RunConditions conditions;
    MeasuredRun measured;

    Fixture() {
        setup.coolerType = "TB127";
        setup.inputs.referenceC = 25.0;
        conditions.startedUtc = "2026-12-13T10:00:00Z";
        conditions.endedUtc = "2026-12-13T10:01:00Z";
        conditions.currentMilliamperes = 40;
        conditions.measuringTimeSeconds = 10;
        conditions.timeStepMilliseconds = 20;
        measured.state = RunCommand::Finished;
        measured.status = "Done";
        measured.instrument = "KT5310.02";
        measured.results[0] = measuredChannel(1.8);
        measured.results[3] = measuredChannel(2.0);
        measured.results[3].valid = {true, false};  // the second polarity gave nothing
        measured.residual[0] = {1e-6, 2e-6};
        measured.residual[3] = {3e-6, 0.0};
    }
    // Follows the run's own path: the ambient temperature falls back to 0 when none was reported,
    // corrections are applied to copies of the results and inputs, and storedRunOf joins them with
    // the setup, identity and conditions.
    StoredRun build() const {
        ChannelResults results = measured.results;
        CorrectionInputs inputs = setup.inputs;
        inputs.ambientC = measured.ambient.value_or(0.0);
        const CorrectedResults corrected = applyCorrections(results, setup.corrections, inputs);
        return storedRunOf(setup, identity, conditions, measured, corrected);
    }
};

TEST(StoredRunBuilder, ARowPerPresentChannelWithItsSerialAndFigures) {
    Fixture f;
    f.identity.serials[0] = "TB127-000981";
    f.identity.serials[1] = "ON-AN-EMPTY-SOCKET";  // no module: no row
    f.identity.batch = "LOT-17";
    f.identity.operatorName = "anna";
    f.conditions.tool = Tool::Fan;
    f.conditions.setPoint = 40.0;
    f.conditions.sweepId = "sweep-1";
    const StoredRun run = f.build();

    EXPECT_FALSE(run.id.empty());
    EXPECT_EQ(run.operatorName, "anna");
    EXPECT_EQ(run.batch, std::optional<std::string>("LOT-17"));
    EXPECT_EQ(run.coolerType, "TB127");
    EXPECT_EQ(run.tool, "Fan");
    EXPECT_EQ(run.setPoint, std::optional<double>(40.0));
    EXPECT_EQ(run.sweepId, std::optional<std::string>("sweep-1"));
    // The Finished command is stored as end state -1.
    EXPECT_EQ(run.endState, -1);
    EXPECT_EQ(run.endText, "Done");
    EXPECT_EQ(run.instrument, "KT5310.02");
    EXPECT_EQ(run.referenceTemperature, std::optional<double>(25.0));
    EXPECT_EQ(run.ambientTemperature, std::nullopt);  // never reported
    // Only the two present channels give rows; the serial typed for the empty second socket is
    // dropped.
    ASSERT_EQ(run.modules.size(), 2u);

    const StoredModule& first = run.modules[0];
    // Channels are stored one-based: result index 0 becomes channel 1.
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.serial, std::optional<std::string>("TB127-000981"));
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.resistanceMeasured, std::optional<double>(1.8));
    EXPECT_EQ(first.fitMinus.amplitude, std::optional<double>(12.0));
    EXPECT_EQ(first.fitPlus.residual, std::optional<double>(2e-6));
    EXPECT_TRUE(first.figureOfMerit.mean.has_value());

    const StoredModule& fourth = run.modules[1];
    EXPECT_EQ(fourth.channel, 4);
    EXPECT_EQ(fourth.serial, std::nullopt);  // none typed
    // valid needs both polarities. Channel 4's plus polarity failed, so its plus fit and its
    // figure-of-merit mean are empty while the minus residual is still kept.
    EXPECT_FALSE(fourth.valid);
    EXPECT_EQ(fourth.fitMinus.residual, std::optional<double>(3e-6));
    EXPECT_EQ(fourth.fitPlus.amplitude, std::nullopt);
    EXPECT_EQ(fourth.figureOfMerit.mean, std::nullopt);
}

// Each enabled check is judged on its own as the run's judgement judges it;
// the overall verdict takes the polarity check in too.
TEST(StoredRunBuilder, TheChecksInForceAndEachModulesVerdicts) {
    Fixture f;
    f.measured.ambient = 25.0;  // at the reference temperature: R as measured
    f.measured.results[0].polarityCorrect = true;
    f.measured.results[5] = measuredChannel(2.0);  // above the R window
    f.measured.results[5].polarityCorrect = true;
    f.measured.results[7] = measuredChannel(1.8);  // wrong polarity
    // Channels 1 and 8 measure R 1.8, inside the 1.7 to 1.9 window; channel 6 measures 2.0, above
    // it.
    f.setup.limits[limits::Check::Resistance] = {true, 1.7, 1.9};
    f.setup.limits[limits::Check::Z] = {true, 2.5, 3.0};
    f.setup.limits[limits::Check::Tconst] = {false, 5.0, 6.0};  // not in force
    f.setup.polarityCheck = true;
    const StoredRun run = f.build();

    // Only the enabled checks are stored as in force; the disabled Tconst window is left out.
    EXPECT_EQ(run.limits, (std::vector<LimitInForce>{{kQuantityR, 1.7, 1.9}, {kQuantityZ, 2.5, 3.0}}));
    struct Expected {
        int channel;
        std::vector<CheckVerdict> checks;
        std::optional<bool> passed, polarityCorrect;
    };
    // Channel 8 passes both checks yet fails overall, because its polarity is wrong and the
    // polarity check is on.
    const Expected expected[] = {
        {1, {{kQuantityR, true}, {kQuantityZ, true}}, true, true},
        {4, {}, std::nullopt, false},  // one polarity only: not judged
        {6, {{kQuantityR, false}, {kQuantityZ, true}}, false, true},
        {8, {{kQuantityR, true}, {kQuantityZ, true}}, false, false},
    };
    ASSERT_EQ(run.modules.size(), std::size(expected));
    for (std::size_t i = 0; i < run.modules.size(); ++i) {
        const StoredModule& m = run.modules[i];
        SCOPED_TRACE(m.channel);
        EXPECT_EQ(m.channel, expected[i].channel);
        EXPECT_EQ(m.checks, expected[i].checks);
        EXPECT_EQ(m.passed, expected[i].passed);
        EXPECT_EQ(m.polarityCorrect, expected[i].polarityCorrect);
    }
}

TEST(StoredRunBuilder, TheOperatorIsTheLoginNameUnlessNamedAndResidualsOnlyWhenKnown) {
    // The identity names no operator or batch, so the operator falls back to the login name and
    // the batch stays empty.
    Fixture f;
    // With residuals unknown, the fit residuals are stored empty while the fitted amplitudes
    // remain.
    f.measured.residualsKnown = false;
    f.measured.ambient = 23.5;
    const StoredRun run = f.build();
    EXPECT_EQ(run.operatorName, loginName());
    EXPECT_EQ(run.batch, std::nullopt);
    EXPECT_EQ(run.tool, "None");
    EXPECT_EQ(run.ambientTemperature, std::optional<double>(23.5));
    EXPECT_TRUE(run.limits.empty());  // not judged: no verdicts
    EXPECT_TRUE(run.modules[0].checks.empty());
    EXPECT_EQ(run.modules[0].passed, std::nullopt);
    EXPECT_EQ(run.modules[0].polarityCorrect, std::nullopt);
    ASSERT_FALSE(run.modules.empty());
    EXPECT_EQ(run.modules[0].fitMinus.residual, std::nullopt);
    EXPECT_EQ(run.modules[0].fitMinus.amplitude, std::optional<double>(12.0));
}

// A run is worth keeping when some present channel has a resistance or at least one valid
// polarity; presence alone is not enough.
TEST(StoredRunBuilder, OnlyARunWithAFigureOnSomeChannelIsWorthKeeping) {
    struct Case {
        const char* name;
        ChannelResult channel;
        bool kept;
    };
    ChannelResult absent;
    ChannelResult presentWithoutFigures;
    presentWithoutFigures.present = true;
    ChannelResult resistanceOnly;
    resistanceOnly.present = true;
    resistanceOnly.resistance = 1.9;
    ChannelResult onePolarity;
    onePolarity.present = true;
    onePolarity.valid = {false, true};
    for (const Case& c : {Case{"absent", absent, false}, Case{"present, nothing measured", presentWithoutFigures, false},
                          Case{"a resistance", resistanceOnly, true}, Case{"one polarity", onePolarity, true}}) {
        // Each case sits alone at result index 5 with every other channel left default, so only
        // that case decides the result.
        ChannelResults results{};
        results[5] = c.channel;
        EXPECT_EQ(measuredAnything(results), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace zm
