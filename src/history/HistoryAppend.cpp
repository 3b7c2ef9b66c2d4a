/*
 * Appends a block of history rows to a file. A missing file is written whole in the invariant
 * number format. An existing file must first pass checkHistoryFile, whose style sets the decimal
 * separator handed to the block maker and the encoding of the appended bytes. The result counts
 * only the rows that are not headers.
 */
#include "history/HistoryAppend.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/AtomicFile.h"
#include "history/HistoryFile.h"
#include "history/HistoryFileStyle.h"

namespace zm {
namespace {

int moduleRows(const std::vector<HistoryCells>& block) {
    return static_cast<int>(
        std::count_if(block.begin(), block.end(), [](const HistoryCells& c) { return !HistoryRow{c, 0}.isHeader(); }));
}

std::string blockText(const std::vector<HistoryCells>& block) {
    std::string text;
    for (const HistoryCells& cells : block) text += historyFileLine(cells);
    return text;
}

NumberFormat formatWith(char decimalSeparator) {
    // The second character is a blank for a decimal comma and a comma otherwise: ',' gives {',', '
    // '}, '.' gives {'.', ','}.
    return {decimalSeparator, decimalSeparator == ',' ? ' ' : ','};
}

std::string refused(const std::string& path, const std::string& why) {
    return "The history file " + path + " " + why + "; nothing was added, the file is left as it is";
}

}  // namespace

Result<int> appendToHistoryFile(const std::string& path, const HistoryBlockMaker& makeBlock) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // not_found is the normal case of a new file, so only other errors stop here.
    if (ec && status.type() != std::filesystem::file_type::not_found)
        return Result<int>::failure("Cannot reach the history file " + path + ": " + ec.message());

    if (status.type() == std::filesystem::file_type::not_found) {
        const std::vector<HistoryCells> block = makeBlock(NumberFormat::invariant());
        // An empty block creates no file and returns 0.
        if (block.empty()) return 0;
        const Outcome written = writeFileAtomically(path, blockText(block));
        if (!written) return Result<int>::failure("Cannot write the history file " + path + ": " + written.error());
        return moduleRows(block);
    }

    // Only regular files are tested with mayWriteFile; anything else goes straight to
    // checkHistoryFile.
    if (status.type() == std::filesystem::file_type::regular && !mayWriteFile(path))
        return Result<int>::failure(refused(path, "is read-only"));
    const Result<CheckedHistoryFile> check = checkHistoryFile(path);
    if (!check) return Result<int>::failure(refused(path, "is not a history file: " + check.error()));

    // The block is made only after the check, so its numbers use the file's own decimal separator.
    const std::vector<HistoryCells> block = makeBlock(formatWith(check->style.decimalSeparator));
    if (block.empty()) return 0;
    // A last line without its line end would run into the block's first row.
    const std::string text = (check->style.endsMidLine ? "\n" : "") + blockText(block);
    const Outcome written = appendFileAtomically(path, encodeInStyle(text, check->style), &check->stamp);
    if (!written) return Result<int>::failure("Cannot write the history file " + path + ": " + written.error());
    return moduleRows(block);
}

}  // namespace zm
