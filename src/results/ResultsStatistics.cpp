/*
 * Turns the sums a ResultsStore computes per group and per set of limits into one summary per
 * group. Parts with the same group name are merged into a Group: module counts are added, and each
 * of the four figures is combined by add. summarize then derives each figure's statistics and,
 * where Cp/Cpk cannot be had, a note saying why. Groups come out sorted by name, because they are
 * gathered in a std::map.
 */
#include "results/ResultsStatistics.h"

#include <map>

namespace zm {

namespace {

constexpr std::array<const char*, 4> kQuantities = {kQuantityR, kQuantityDeltaTMax, kQuantityZ, kQuantityTau};

// One figure of a group, combined over the limits its modules were judged
// against. The parts of a group share one centre, so their sums add up.
struct Combined {
    FigureSums sums;
    std::optional<LimitInForce> limits;
    bool limitsSeen = false, limitsDiffer = false;
};

struct Group {
    std::size_t modules = 0, judged = 0, passed = 0;
    std::array<Combined, 4> figures;
};

// Folds one part's sums and limits into a figure. The first part with values sets the limits. Any
// later part with values whose limits differ marks the figure as mixed for good, including one
// with no limits after one that had some.
void add(Combined& c, const FigureSums& part, const std::optional<LimitInForce>& limits) {
    if (part.count == 0) return;  // limits of runs without this figure do not count
    if (!c.limitsSeen) {
        c.limits = limits;
        c.limitsSeen = true;
    } else if (c.limits != limits) {
        c.limitsDiffer = true;
    }
    // The first part with values is copied whole, which takes its centre, minimum and maximum.
    // Later parts are added field by field: counts 2 and 3 with deviations 1 and -1 and squares 3
    // and 2 give count 5, deviations 0 and squares 5.
    if (c.sums.count == 0) {
        c.sums = part;
        return;
    }
    c.sums.count += part.count;
    c.sums.deviations += part.deviations;
    c.sums.squares += part.squares;
    c.sums.minimum = std::min(c.sums.minimum, part.minimum);
    c.sums.maximum = std::max(c.sums.maximum, part.maximum);
}

// Example: centre 10, deviations 0.5, squares 2.05 and count 5 give a mean of 10.1 and squared
// deviations of 2.05 - 0.25/5 = 2.0. Limits reach figureStatistics only when every part agreed on
// both of them.
FigureSummary summarize(const Combined& c, std::size_t q) {
    FigureSummary s;
    s.quantity = kQuantities[q];
    std::optional<double> lower, upper;
    if (c.limitsDiffer) {
        s.capabilityNote = "limits differ between runs";
    } else if (!c.limits) {
        s.capabilityNote = "no limits";
    } else {
        lower = c.limits->lower;
        upper = c.limits->upper;
        if (!lower || !upper) s.capabilityNote = "one limit only";
    }
    if (c.sums.count > 0) {
        const double n = static_cast<double>(c.sums.count);
        const double mean = c.sums.centre + c.sums.deviations / n;
        const double squares = c.sums.squares - c.sums.deviations * c.sums.deviations / n;
        s.statistics = figureStatistics(c.sums.count, mean, squares, c.sums.minimum, c.sums.maximum, lower, upper);
    }
    // "no spread" is set only when statistics exist, no earlier note was set and figureStatistics
    // gave no Cpk.
    if (s.statistics && s.capabilityNote.empty() && !s.statistics->cpk) s.capabilityNote = "no spread";
    return s;
}

}  // namespace

Result<std::vector<GroupSummary>> summarizeModules(ResultsStore& store, const ModuleFilter& filter, StatisticsGroup by) {
    using Summaries = Result<std::vector<GroupSummary>>;
    const auto aggregates = store.aggregateModules(filter, by);
    // A store failure is passed on as it is; no partial summaries are made.
    if (!aggregates) return Summaries::failure(aggregates.error());

    std::map<std::string, Group> groups;
    for (const ModuleAggregate& part : aggregates.value()) {
        Group& g = groups[part.group];
        g.modules += part.modules;
        g.judged += part.judged;
        g.passed += part.passed;
        for (std::size_t q = 0; q < kQuantities.size(); ++q) add(g.figures[q], part.figures[q], part.limits[q]);
    }
    std::vector<GroupSummary> summaries;
    for (const auto& [name, g] : groups) {
        GroupSummary s;
        s.group = name;
        s.modules = g.modules;
        s.judged = g.judged;
        s.passed = g.passed;
        // Example: 3 passed of 4 judged gives 75. With nothing judged, the yield stays empty
        // instead of dividing by zero.
        if (g.judged > 0) s.yieldPercent = 100.0 * static_cast<double>(g.passed) / static_cast<double>(g.judged);
        for (std::size_t q = 0; q < kQuantities.size(); ++q) s.figures[q] = summarize(g.figures[q], q);
        summaries.push_back(std::move(s));
    }
    return summaries;
}

}  // namespace zm
