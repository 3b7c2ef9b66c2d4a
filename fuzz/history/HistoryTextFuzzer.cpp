// libFuzzer target: a history file of arbitrary bytes (any encoding) through
// decoding, loading, writing back, CSV export and statistics.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"
#include "history/HistoryStatistics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = zm::textFileToUtf8(bytes);
    if (!zm::isValidUtf8(text)) std::abort();

    // What a load reads, a write gives back cell for cell.
    const auto rows = zm::splitHistoryText(text);
    zm::HistoryTable table;
    table.replaceRows(rows);
    const auto again = zm::splitHistoryText(zm::historyFileText(table));
    if (!rows.empty() && again != rows) std::abort();

    const zm::NumberFormat nf{',', ' '};
    table.replaceRows(zm::parseHistoryText(text, nf));
    const zm::Result<std::string> csv = zm::exportHistoryCsv(table, nf);
    if (csv.ok() != csv.error().empty()) std::abort();
    if (csv.ok() && (csv.value().size() < 2 || csv.value().compare(csv.value().size() - 2, 2, "\r\n") != 0)) std::abort();
    const zm::Result<zm::HistoryStatistics> stats = zm::computeHistoryStatistics(table, nf);
    if (!stats.ok() && stats.error().empty()) std::abort();
    return 0;
}
