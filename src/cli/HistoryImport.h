#pragma once
// Old history files brought into the results database: each block of the
// file (a header row and the module rows below it) becomes one imported run.
// A history file keeps no serials, no verdicts, no fit values and no
// channel numbers; the modules of a block are numbered 1, 2, 3, ... in their
// order, and what the file does not hold stays empty.
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryTable.h"
#include "results/StoredRun.h"

namespace zm::cli {

struct HistoryImportSettings {
    std::optional<std::string> coolerType;  // instead of the type the block titles name
    std::optional<std::string> batch;
    std::string fileName;  // as the runs' end text names it
    std::string fileTimeUtc;  // when the file was last written: the runs' start and end
    std::string programVersion;
};

// The runs of a history file's rows (as the history reader gives them, with
// "." as the decimal separator). Each run's id is drawn from the rows
// themselves and the block's place among them, so importing the same file
// again yields the same ids and the database keeps each run once.
std::vector<StoredRun> runsFromHistory(const std::vector<HistoryCells>& rows, const HistoryImportSettings& settings);

// What a block title ("#<type>  Ambient T [°C] = 24.3 Reference T [°С]  =
// 25.0") tells: the cooler type and the two temperatures.
struct BlockTitleFacts {
    std::string coolerType;
    OptionalNumber ambientTemperature, referenceTemperature;
};
BlockTitleFacts readBlockTitle(const std::string& title);

}  // namespace zm::cli
