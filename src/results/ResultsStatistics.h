#pragma once
// Yield and process capability of the modules a filter selects, per cooler
// type or per batch.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "results/Capability.h"
#include "results/ResultsStore.h"

namespace zm {

struct FigureSummary {
    const char* quantity = "";  // kQuantityR, ...
    std::optional<FigureStatistics> statistics;  // empty without values
    // Why there is no Cp/Cpk although there are values: "no limits", "limits
    // differ between runs", "one limit only"; empty when there is one.
    std::string capabilityNote;
};

struct GroupSummary {
    std::string group;  // the type or batch; a batch never named is ""
    std::size_t modules = 0;
    std::size_t judged = 0, passed = 0;  // modules with a verdict, and those that passed
    std::optional<double> yieldPercent;  // passed / judged; empty when nothing was judged
    std::array<FigureSummary, 4> figures;  // R, dTmax, Z, Tau
};

Result<std::vector<GroupSummary>> summarizeModules(ResultsStore& store, const ModuleFilter& filter, StatisticsGroup by);

}  // namespace zm
