#pragma once
// Adding one block of rows to a history file on the disk without loading
// it: the block goes after the file's bytes, which stay exactly as they
// are, written the file's own way (encoding, decimal separator, line ends).
// A file that is not a history file, or that the user may not write, is
// refused and left untouched.
#include <functional>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "history/HistoryTable.h"

namespace zm {

// Builds the block with the decimal separator of the file (a file that does
// not exist yet is started with ".").
using HistoryBlockMaker = std::function<std::vector<HistoryCells>(const NumberFormat&)>;

// A missing file is created (its folder must exist). The file is read once
// to check it; memory stays small whatever its size. Gives the module rows
// added; 0 when the block was empty (nothing written). The error is for
// the operator.
Result<int> appendToHistoryFile(const std::string& path, const HistoryBlockMaker& makeBlock);

}  // namespace zm
