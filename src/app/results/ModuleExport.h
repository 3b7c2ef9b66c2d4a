#pragma once
// The rows of the Results window written to a CSV file or an Excel
// workbook. The rows come a page at a time from the database, so a million
// of them never sit in memory at once. The file is replaced whole or not at
// all; the outcome names the file and what kept it from being written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Result.h"
#include "results/ResultsStore.h"

namespace zm::app {

// The next rows in order; an empty page ends the rows.
using ModulePages = std::function<Result<std::vector<ModuleListing>>()>;

// The column captions of both formats, as `zmeter-cli results export` writes them.
const std::vector<std::string>& exportColumns();

// Comma-separated, "." decimals whatever the locale, CRLF line ends.
Outcome writeModulesCsv(const std::string& path, const ModulePages& next);

// A worksheet's rows: the header and 1,048,575 modules.
inline constexpr std::uint32_t kWorksheetRows = 1048576;

// One worksheet "Modules" with the same columns, figures as numbers; rows
// beyond a worksheet's `sheetRows` (header included) continue on "Modules 2"
// and so on.
Outcome writeModulesWorkbook(const std::string& path, const ModulePages& next, std::uint32_t sheetRows = kWorksheetRows);

}  // namespace zm::app
