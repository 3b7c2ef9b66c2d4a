#pragma once
// Appending a run to a history file: one block, as the main window's Add to
// history builds it, added after the file's rows the file's own way. The
// file is not loaded and written again: what it holds stays as it is.
#include <string>

#include "common/Result.h"
#include "vocabulary/ChannelResult.h"
#include "history/HistoryBlock.h"

namespace zm::cli {

// A missing file is started afresh; a file that is not a history file or
// that the user may not write is refused and left untouched. Gives the
// module rows added; 0 when no channel qualified (nothing written).
Result<int> appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context);

}  // namespace zm::cli
