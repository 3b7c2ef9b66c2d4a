#pragma once
// Export of the history table as a ";"-separated CSV file with a names line:
// the block title of a leading header row, then one record per data row
// numbered by its position among the data rows. Numbers are written with
// "." whatever the locale.
#include <string>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "history/HistoryTable.h"

namespace zm {

inline constexpr const char* kCsvNamesLine =
    "TITLE;CHANNEL;R;DT_NEGATIVE_MAX;DT_POSITIVE_MAX;DT_MAX;Z_NEGATIVE;Z_POSITIVE;Z;TAU_NEGATIVE;TAU_POSITIVE;TAU;"
    "CHECK;COEF";

// The file's bytes; fails naming the cells that did not convert. `nf` is
// the format the table's cells were written in.
Result<std::string> exportHistoryCsv(const HistoryTable& table, const NumberFormat& nf);

// Exports and writes in one go; nothing is written when a cell does not convert.
Outcome writeHistoryCsv(const HistoryTable& table, const NumberFormat& nf, const std::string& path);

}  // namespace zm
