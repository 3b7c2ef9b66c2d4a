#include "cli/MeasureHistory.h"

#include "history/HistoryAppend.h"

namespace zm::cli {

HistoryAppend appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context) {
    const HistoryAppendResult appended = appendToHistoryFile(
        path, [&](const NumberFormat& nf) { return buildHistoryBlock(results, context, nf); });
    return {appended.ok, appended.rowsAdded, appended.error};
}

}  // namespace zm::cli
