/*
 * Hands the appender a builder that renders the run's block in the number format the file uses.
 */
#include "cli/MeasureHistory.h"

#include "history/HistoryAppend.h"

namespace zm::cli {

Result<int> appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context) {
    return appendToHistoryFile(path, [&](const NumberFormat& nf) { return buildHistoryBlock(results, context, nf); });
}

}  // namespace zm::cli
