#include "results/ResultsStatistics.h"

#include <map>

namespace zm {

namespace {

struct Collected {
    std::size_t modules = 0, judged = 0, passed = 0;
    std::array<std::vector<double>, 4> values;
    // The limits of each quantity over the group's runs; differ = true once
    // two runs disagree.
    std::array<std::optional<LimitInForce>, 4> limits;
    std::array<bool, 4> limitsDiffer{}, limitsSeen{};
};

constexpr std::array<const char*, 4> kQuantities = {kQuantityR, kQuantityDeltaTMax, kQuantityZ, kQuantityTau};

const LimitInForce* limitOf(const std::vector<LimitInForce>& limits, const char* quantity) {
    for (const LimitInForce& l : limits)
        if (l.quantity == quantity) return &l;
    return nullptr;
}

void noteLimits(Collected& c, std::size_t q, const LimitInForce* limit) {
    std::optional<LimitInForce> seen;
    if (limit) seen = *limit;
    if (!c.limitsSeen[q]) {
        c.limits[q] = seen;
        c.limitsSeen[q] = true;
    } else if (c.limits[q] != seen) {
        c.limitsDiffer[q] = true;
    }
}

FigureSummary summarize(const Collected& c, std::size_t q) {
    FigureSummary s;
    s.quantity = kQuantities[q];
    std::optional<double> lower, upper;
    if (c.limitsDiffer[q]) {
        s.capabilityNote = "limits differ between runs";
    } else if (!c.limits[q]) {
        s.capabilityNote = "no limits";
    } else {
        lower = c.limits[q]->lower;
        upper = c.limits[q]->upper;
        if (!lower || !upper) s.capabilityNote = "one limit only";
    }
    s.statistics = figureStatistics(c.values[q], lower, upper);
    if (s.statistics && s.capabilityNote.empty() && !s.statistics->cpk) s.capabilityNote = "no spread";
    return s;
}

}  // namespace

Result<std::vector<GroupSummary>> summarizeModules(ResultsStore& store, const ModuleFilter& filter, StatisticsGroup by) {
    using Summaries = Result<std::vector<GroupSummary>>;
    const auto modules = store.listModules(filter);
    if (!modules) return Summaries::failure(modules.error());
    const auto limits = store.limitsOfRuns(filter);
    if (!limits) return Summaries::failure(limits.error());
    static const std::vector<LimitInForce> kNone;

    std::map<std::string, Collected> groups;
    for (const ModuleListing& m : modules.value()) {
        Collected& c = groups[by == StatisticsGroup::CoolerType ? m.coolerType : m.batch.value_or("")];
        ++c.modules;
        if (m.passed) {
            ++c.judged;
            if (*m.passed) ++c.passed;
        }
        const auto runLimits = limits.value().find(m.runId);
        const std::vector<LimitInForce>& inForce = runLimits == limits.value().end() ? kNone : runLimits->second;
        const std::array<OptionalNumber, 4> figures = {m.resistance, m.deltaTMax, m.figureOfMerit, m.timeConstant};
        for (std::size_t q = 0; q < kQuantities.size(); ++q) {
            if (!figures[q]) continue;
            c.values[q].push_back(*figures[q]);
            noteLimits(c, q, limitOf(inForce, kQuantities[q]));
        }
    }
    std::vector<GroupSummary> summaries;
    for (const auto& [name, c] : groups) {
        GroupSummary s;
        s.group = name;
        s.modules = c.modules;
        s.judged = c.judged;
        s.passed = c.passed;
        if (c.judged > 0) s.yieldPercent = 100.0 * static_cast<double>(c.passed) / static_cast<double>(c.judged);
        for (std::size_t q = 0; q < kQuantities.size(); ++q) s.figures[q] = summarize(c, q);
        summaries.push_back(std::move(s));
    }
    return summaries;
}

}  // namespace zm
