#pragma once
// The statistics of the filtered modules as the Results window shows them:
// the figures `zmeter-cli results stats` gives, per cooler type.
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "results/ResultsStatistics.h"

namespace zm::app {

std::string statisticsText(const std::vector<GroupSummary>& groups, const NumberFormat& numberFormat);

}  // namespace zm::app
