// Statistics summed up by the database give what the figures of the modules
// they select give when worked out one by one, for every kind of filter.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "SampleRuns.h"
#include "TempFolder.h"
#include "results/Capability.h"
#include "results/ResultsStatistics.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

// Runs of two types over two batches; figures spread from run to run and
// channel to channel, some modules judged failed, one measured for
// resistance only, and the R limits of type B changed between runs.
std::vector<StoredRun> varietyOfRuns() {
    std::vector<StoredRun> runs;
    for (int n = 0; n < 12; ++n) {
        // Every third run (n = 0, 3, 6, 9) is of type B, so four runs are B and eight are A. The
        // day in the timestamp grows with n, so later n are newer runs.
        StoredRun run = test::sampleRun("2026-12-" + std::to_string(10 + n) + "T10:00:00Z", n % 3 == 0 ? "B" : "A");
        // Runs 0 to 5 are in LOT-1 and runs 6 to 11 carry no batch, which workedOut groups under
        // the empty name.
        run.batch = n < 6 ? std::optional<std::string>("LOT-1") : std::nullopt;
        // Run 9 is a type B run. Its whole set of limits is replaced by a single R limit, so it
        // has no limits for the other quantities, and type B's runs no longer share one set of R
        // limits.
        if (n == 9) run.limits = {{kQuantityR, 1.6, 2.0}};
        for (StoredModule& m : run.modules) {
            // The spread lies between 0.00 and 0.16. For example, n = 1 and channel 2 give (7 +
            // 26) % 17 = 16, a spread of 0.16, and that module fails because 0.16 is not below
            // 0.12.
            const double spread = ((n * 7 + m.channel * 13) % 17) / 100.0;
            m.serial = "SN-" + std::to_string(n) + "-" + std::to_string(m.channel);
            m.resistanceAtReference = 1.7 + spread;
            m.figureOfMerit.mean = 2.5 + spread / 2;
            m.deltaTMax.mean = 66 + spread * 3;
            m.timeConstant.mean = 9 - spread;
            m.passed = spread < 0.12;
        }
        if (n == 4) {
            // Run 4's tenth module loses its three measured figures and its verdict. It still
            // counts as a module, but not as judged, and it adds a value to R alone.
            StoredModule& resistanceOnly = run.modules[9];
            resistanceOnly.figureOfMerit = resistanceOnly.deltaTMax = resistanceOnly.timeConstant = {};
            resistanceOnly.passed.reset();
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

// The statistics of each group worked out from the listed modules alone.
std::map<std::string, GroupSummary> workedOut(ResultsStore& store, const ModuleFilter& filter, StatisticsGroup by) {
    // The expected figures come from the same filter through listModules and limitsOfRuns, with
    // the limits looked up by the run id of each listed module.
    const auto modules = store.listModules(filter).value();
    const auto limits = store.limitsOfRuns(filter).value();
    std::map<std::string, std::array<std::vector<double>, 4>> values;
    std::map<std::string, std::array<std::vector<LimitInForce>, 4>> limitsSeen;
    std::map<std::string, GroupSummary> groups;
    // This order matches the order of figures below (resistance, deltaTMax, figureOfMerit,
    // timeConstant), and index q means the same quantity in both arrays.
    const char* quantities[] = {kQuantityR, kQuantityDeltaTMax, kQuantityZ, kQuantityTau};
    for (const ModuleListing& m : modules) {
        // Modules without a batch fall into the group named "" when grouping by batch.
        const std::string group = by == StatisticsGroup::CoolerType ? m.coolerType : m.batch.value_or("");
        GroupSummary& g = groups[group];
        ++g.modules;
        // judged counts every module with any verdict; passed counts only those whose verdict is
        // true.
        if (m.passed) ++g.judged;
        if (m.passed && *m.passed) ++g.passed;
        const OptionalNumber figures[] = {m.resistance, m.deltaTMax, m.figureOfMerit, m.timeConstant};
        for (std::size_t q = 0; q < 4; ++q) {
            if (!figures[q]) continue;
            values[group][q].push_back(*figures[q]);
            // The loop keeps the last limit of the run that names this quantity. A run without
            // such a limit adds an entry with no bounds, so it is not equal to a bounded one.
            LimitInForce limit{quantities[q], std::nullopt, std::nullopt};
            for (const LimitInForce& l : limits.at(m.runId))
                if (l.quantity == quantities[q]) limit = l;
            limitsSeen[group][q].push_back(limit);
        }
    }
    for (auto& [name, g] : groups) {
        g.group = name;
        for (std::size_t q = 0; q < 4; ++q) {
            const auto& seen = limitsSeen[name][q];
            // Bounds go to figureStatistics only when every value in the group was measured under
            // one equal limit. With type B's R, run 9's 1.6 to 2.0 stands against whatever limits
            // the other B runs carry.
            const bool same = !seen.empty() && std::all_of(seen.begin(), seen.end(), [&](const LimitInForce& l) { return l == seen[0]; });
            g.figures[q].quantity = quantities[q];
            g.figures[q].statistics = figureStatistics(values[name][q], same ? seen[0].lower : std::nullopt,
                                                       same ? seen[0].upper : std::nullopt);
        }
    }
    return groups;
}

// Presence must agree first. The tolerance is relative to the expected value, and absolute 1e-9
// below magnitude 1: an expected 2500 allows 2.5e-6.
void expectClose(const std::optional<double>& actual, const std::optional<double>& expected, const std::string& what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-9 * std::max(1.0, std::fabs(*expected))) << what;
    }
}

TEST(ResultsStatistics, EveryFilterGivesTheFiguresOfTheModulesItSelects) {
    test::TempFolder folder;
    auto store = std::move(SqliteResultsStore::open(folder.file("results.sqlite"))).value();
    ASSERT_TRUE(store->storeAll(varietyOfRuns()).ok());

    struct Case {
        const char* name;
        ModuleFilter filter;
        StatisticsGroup by = StatisticsGroup::CoolerType;
    };
    ModuleFilter serial, failed, limited, typeSince, batch;
    // With the serials made above, the prefix SN-1 covers runs 1, 10 and 11.
    serial.serial = "SN-1*";
    failed.failedOnly = true;
    // 25 is not a whole number of ten-module runs, so the cut falls inside a run.
    limited.limit = 25;
    typeSince.coolerType = "A";
    typeSince.since = "2026-12-15";
    batch.batch = "LOT-1";
    const Case cases[] = {
        {"every module", {}},
        {"every module by batch", {}, StatisticsGroup::Batch},
        {"serial prefix", serial},
        {"failed only", failed},
        {"newest 25", limited},
        {"type since a date", typeSince},
        {"one batch by batch", batch, StatisticsGroup::Batch},
    };
    for (const Case& c : cases) {
        const auto summed = summarizeModules(*store, c.filter, c.by);
        ASSERT_TRUE(summed.ok()) << c.name << ": " << summed.error();
        const auto expected = workedOut(*store, c.filter, c.by);
        ASSERT_EQ(summed.value().size(), expected.size()) << c.name;
        // Because the sizes are equal and every summed group must appear among the expected ones,
        // the two group sets agree. The non-empty check keeps a case from passing on no groups at
        // all.
        ASSERT_FALSE(expected.empty()) << c.name;
        for (const GroupSummary& g : summed.value()) {
            const std::string what = std::string(c.name) + ", group " + g.group;
            ASSERT_TRUE(expected.count(g.group)) << what;
            const GroupSummary& e = expected.at(g.group);
            EXPECT_EQ(g.modules, e.modules) << what;
            EXPECT_EQ(g.judged, e.judged) << what;
            EXPECT_EQ(g.passed, e.passed) << what;
            for (std::size_t q = 0; q < 4; ++q) {
                const std::string figure = what + ", " + e.figures[q].quantity;
                // Presence of statistics must agree before their fields are compared.
                ASSERT_EQ(g.figures[q].statistics.has_value(), e.figures[q].statistics.has_value()) << figure;
                if (!e.figures[q].statistics) continue;
                const FigureStatistics& a = *g.figures[q].statistics;
                const FigureStatistics& x = *e.figures[q].statistics;
                EXPECT_EQ(a.count, x.count) << figure;
                expectClose(a.mean, x.mean, figure + " mean");
                expectClose(a.minimum, x.minimum, figure + " min");
                expectClose(a.maximum, x.maximum, figure + " max");
                expectClose(a.standardDeviation, x.standardDeviation, figure + " sd");
                expectClose(a.cp, x.cp, figure + " Cp");
                expectClose(a.cpk, x.cpk, figure + " Cpk");
            }
        }
    }
}

// Figures far from zero with a small spread: the squares of the values
// would swallow the spread; the squares of the deviations keep it.
TEST(ResultsStatistics, ASmallSpreadFarFromZeroKeepsItsPrecision) {
    test::TempFolder folder;
    auto store = std::move(SqliteResultsStore::open(folder.file("results.sqlite"))).value();
    std::vector<double> values;
    std::vector<StoredRun> runs;
    for (int n = 0; n < 50; ++n) {
        StoredRun run = test::sampleRun();
        for (StoredModule& m : run.modules) {
            // Values are 1e9 plus k thousandths, with k from 0 to 10. Their squares are near 1e18,
            // where a double's step is hundreds, far coarser than the spread, so only deviations
            // from the mean keep it.
            m.resistanceAtReference = 1e9 + ((n * 31 + m.channel * 7) % 11) * 1e-3;
            values.push_back(*m.resistanceAtReference);
        }
        runs.push_back(std::move(run));
    }
    ASSERT_TRUE(store->storeAll(runs).ok());
    const auto summed = summarizeModules(*store, {}, StatisticsGroup::CoolerType);
    ASSERT_TRUE(summed.ok()) << summed.error();
    // The expected figures are worked out directly from the same values, with no limits.
    const auto expected = figureStatistics(values, std::nullopt, std::nullopt);
    // This takes the first group and figures[0], which is R in the order workedOut checks.
    const auto& r = summed.value().at(0).figures[0].statistics;
    ASSERT_TRUE(r && r->standardDeviation);
    EXPECT_NEAR(*r->standardDeviation, *expected->standardDeviation, 1e-6 * *expected->standardDeviation);
    EXPECT_NEAR(r->mean, expected->mean, 1e-6);
}

}  // namespace
}  // namespace zm
