#pragma once
// Appending a run to a history file: one block, as the main window's Add to
// history builds it, added after the file's rows the file's own way. The
// file is not loaded and written again: what it holds stays as it is.
#include <string>

#include "vocabulary/ChannelResult.h"
#include "history/HistoryBlock.h"

namespace zm::cli {

struct HistoryAppend {
    bool ok = false;
    int rowsAdded = 0;  // module rows; 0 when no channel qualified (nothing written)
    std::string error;
};

// A missing file is started afresh; a file that is not a history file or
// that the user may not write is refused and left untouched.
HistoryAppend appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context);

}  // namespace zm::cli
