#pragma once
// Appending a run to a history file as the main window would: Load the
// file, Add the run as one block, Write the file.
#include <string>

#include "engine/ChannelResult.h"
#include "history/HistoryBlock.h"

namespace zm::cli {

struct HistoryAppend {
    bool ok = false;
    int rowsAdded = 0;  // module rows; 0 when no channel qualified (nothing written)
    std::string error;
};

// A missing file is started afresh; a file that exists but cannot be read
// is left untouched.
HistoryAppend appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context);

}  // namespace zm::cli
