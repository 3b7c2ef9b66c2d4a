#pragma once
// How `zmeter-cli results` spells modules, runs and statistics: text for a
// person, JSON and CSV for programs. Numbers use "." and read back exactly
// in JSON and CSV.
#include <string>
#include <vector>

#include "cli/ResultsOptions.h"
#include "results/ResultsStatistics.h"
#include "results/StoredRun.h"

namespace zm::cli {

std::string modulesText(const std::vector<ModuleListing>& modules, ResultsFormat format);
std::string runText(const StoredRun& run, ResultsFormat format);
std::string statisticsText(const std::vector<GroupSummary>& groups, ResultsFormat format);

}  // namespace zm::cli
