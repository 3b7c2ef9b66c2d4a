/*
 * Checks the capability statistics two ways. First, figureStatistics is called directly on four
 * resistances with each kind of limit pair. Then summarizeModules reads the same values back out
 * of a SQLite store in a temporary folder, grouped by cooler type. Both parts expect the same
 * hand-worked deviation s, so a change to the spread formula shows in each. The store part also
 * pins the note text that tells why a figure has no Cp or Cpk.
 */
#include <gtest/gtest.h>

#include "SampleRuns.h"
#include "TempFolder.h"
#include "results/Capability.h"
#include "results/ResultsStatistics.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

// Figures worked out by hand: values 1.8, 1.7, 1.9, 1.8 have mean 1.8 and
// sample standard deviation sqrt(0.02 / 3) = 0.0816497.
TEST(Capability, MatchesTheFiguresWorkedOutByHand) {
    struct Case {
        const char* name;
        std::optional<double> lower, upper;
        std::optional<double> cp, cpk;
    };
    // Deviations from the mean 1.8 are 0, -0.1, 0.1 and 0; their squares sum to 0.02, which is
    // divided by n - 1 = 3.
    const double s = 0.0816496580927726;
    // Expected Cp is the limit span over 6s, and expected Cpk is the mean's distance to the nearer
    // limit over 3s. So 1.6 to 2.2 gives min(0.2, 0.4) / 3s.
    const Case cases[] = {
        {"centred limits", 1.5, 2.1, 0.6 / (6 * s), 0.3 / (3 * s)},
        {"off-centre limits", 1.6, 2.2, 0.6 / (6 * s), 0.2 / (3 * s)},
        {"only a lower limit", 1.5, std::nullopt, std::nullopt, std::nullopt},
        {"no limits", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto stats = figureStatistics({1.8, 1.7, 1.9, 1.8}, c.lower, c.upper);
        ASSERT_TRUE(stats) << c.name;
        EXPECT_EQ(stats->count, 4u);
        EXPECT_NEAR(stats->mean, 1.8, 1e-12);
        EXPECT_DOUBLE_EQ(stats->minimum, 1.7);
        EXPECT_DOUBLE_EQ(stats->maximum, 1.9);
        EXPECT_NEAR(*stats->standardDeviation, s, 1e-12);
        // With a limit missing, both Cp and Cpk must be absent, so Cpk is compared only when Cp is
        // expected.
        ASSERT_EQ(stats->cp.has_value(), c.cp.has_value()) << c.name;
        if (c.cp) {
            EXPECT_NEAR(*stats->cp, *c.cp, 1e-9) << c.name;
            EXPECT_NEAR(*stats->cpk, *c.cpk, 1e-9) << c.name;
        }
    }
}

TEST(Capability, FewOrEqualValuesGiveNoSpreadAndNoCapability) {
    // No values give no statistics at all; one value has no sample deviation because n - 1 is
    // zero.
    EXPECT_FALSE(figureStatistics({}, 1.0, 2.0));
    const auto one = figureStatistics({1.5}, 1.0, 2.0);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->standardDeviation);
    EXPECT_FALSE(one->cpk);
    // Three equal values give a deviation of exactly zero, and with no spread Cpk is expected to
    // be empty.
    const auto same = figureStatistics({1.5, 1.5, 1.5}, 1.0, 2.0);
    EXPECT_EQ(same->standardDeviation, 0.0);
    EXPECT_FALSE(same->cpk) << "no spread: capability is not a number";
}

}  // namespace
}  // namespace zm

namespace zm {
namespace {

// Yield over the judged modules, and Cp/Cpk only where every run of the
// group had the same two limits.
TEST(ResultsStatistics, YieldAndCapabilityPerCoolerType) {
    test::TempFolder folder;
    auto store = std::move(SqliteResultsStore::open(folder.file("results.sqlite"))).value();
    // Builds a run of one cooler type whose modules pass when their resistance is at least 1.75.
    // Type A's 1.8, 1.7, 1.9 and 1.8 therefore give three passes of four, 75 percent, and the same
    // values as the hand-worked case.
    auto runOf = [](const char* type, std::vector<double> resistances, std::vector<LimitInForce> limits) {
        StoredRun run = test::sampleRun("2026-12-13T10:00:00Z", type);
        run.modules.resize(resistances.size());
        for (std::size_t i = 0; i < resistances.size(); ++i) {
            run.modules[i].resistanceAtReference = resistances[i];
            run.modules[i].passed = resistances[i] >= 1.75;
        }
        run.limits = std::move(limits);
        return run;
    };
    const std::vector<LimitInForce> rLimits = {{kQuantityR, 1.5, 2.1}, {kQuantityZ, 2.5, std::nullopt}};
    ASSERT_TRUE(store->store(runOf("A", {1.8, 1.7}, rLimits)).ok());
    ASSERT_TRUE(store->store(runOf("A", {1.9, 1.8}, rLimits)).ok());
    ASSERT_TRUE(store->store(runOf("B", {1.8, 1.9}, rLimits)).ok());
    // This second B run has other R limits, so group B's runs disagree and its R capability is
    // withheld.
    ASSERT_TRUE(store->store(runOf("B", {1.8, 1.9}, {{kQuantityR, 1.6, 2.0}})).ok());

    const auto summaries = summarizeModules(*store, {}, StatisticsGroup::CoolerType);
    ASSERT_TRUE(summaries.ok()) << summaries.error();
    ASSERT_EQ(summaries.value().size(), 2u);
    const GroupSummary& a = summaries.value()[0];
    EXPECT_EQ(a.group, "A");
    EXPECT_EQ(a.modules, 4u);
    EXPECT_DOUBLE_EQ(*a.yieldPercent, 75.0);
    const FigureSummary& r = a.figures[0];
    EXPECT_STREQ(r.quantity, kQuantityR);
    const double s = 0.0816496580927726;
    EXPECT_NEAR(*r.statistics->cpk, 0.3 / (3 * s), 1e-9);
    EXPECT_EQ(r.capabilityNote, "");
    EXPECT_EQ(a.figures[2].capabilityNote, "one limit only") << "Z has a lower limit only";
    EXPECT_EQ(a.figures[3].capabilityNote, "no limits");
    const GroupSummary& b = summaries.value()[1];
    EXPECT_EQ(b.figures[0].capabilityNote, "limits differ between runs");
    EXPECT_FALSE(b.figures[0].statistics->cpk);
}

}  // namespace
}  // namespace zm
