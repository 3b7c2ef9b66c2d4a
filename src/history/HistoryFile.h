#pragma once
// The history text file: one line per table row below the titles, holding
// columns 1 to 12, each cell followed by one TAB. The number column is not
// written; numbers are given afresh when the file is loaded.
#include <string>
#include <string_view>
#include <vector>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "history/HistoryTable.h"

namespace zm {

// One file line for a row, line end included.
std::string historyFileLine(const HistoryCells& cells);

// The whole file text for rows 1 to the last.
std::string historyFileText(const HistoryTable& table);

// Splits file text into rows, cells verbatim: LF, CR LF and NUL end a line;
// a last line without a line end is kept whole; cells beyond column 12 are
// dropped.
std::vector<HistoryCells> splitHistoryText(std::string_view text);

// Splits file text (UTF-8) into rows as a load does. Every "," and "." becomes the
// format's decimal separator, wherever it stands (text included).
std::vector<HistoryCells> parseHistoryText(std::string_view text, const NumberFormat& nf);

// Fails with a message for the operator.
Outcome writeHistoryFile(const HistoryTable& table, const std::string& path);

// Reads a history file written here or by the Windows program (whose files
// are in its 8-bit code page), or saved as UTF-16 by an editor. A file that
// is no history file by checkHistoryBytes (HistoryFileStyle.h), that is not
// a regular file or is larger than kWholeFileLimit is refused, with the
// reason. NAN and INF cells of older files are read as empty cells.
Result<std::vector<HistoryCells>> readHistoryFile(const std::string& path, const NumberFormat& nf);

}  // namespace zm
