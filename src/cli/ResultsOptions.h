#pragma once
// The options of `zmeter-cli results`.
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "results/ResultsStatistics.h"
#include "results/ResultsStore.h"

namespace zm::cli {

enum class ResultsAction { List, Show, Stats, Export, Import, Sync, InitServer };
enum class ResultsFormat { Text, Json, Csv };

struct ResultsOptions {
    ResultsAction action = ResultsAction::List;
    std::string userFolder;  // empty: found as the window finds it
    ModuleFilter filter;
    ResultsFormat format = ResultsFormat::Text;
    std::string runId;  // show
    StatisticsGroup by = StatisticsGroup::CoolerType;  // stats
    std::string exportPath;  // export
    std::string historyFile;  // import; its --type and --batch are in the filter
    // The results server instead of the one Parameters.ini names; for
    // init-server, the server to prepare.
    std::optional<std::string> resultsDb;
};

// Nothing after a usage error (reported on stderr).
std::optional<ResultsOptions> parseResultsOptions(const Args& args);

// "2026-12-13" or "2026-12-13T10:00[:00][Z]" as the database spells a time
// ("2026-12-13T10:00:00Z"; a date alone stays a date); nothing otherwise.
std::optional<std::string> normalizedUtcTime(const std::string& text);

}  // namespace zm::cli
