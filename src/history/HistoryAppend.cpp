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
    return {decimalSeparator, decimalSeparator == ',' ? ' ' : ','};
}

std::string refused(const std::string& path, const std::string& why) {
    return "The history file " + path + " " + why + "; nothing was added, the file is left as it is";
}

}  // namespace

HistoryAppendResult appendToHistoryFile(const std::string& path, const HistoryBlockMaker& makeBlock) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec && status.type() != std::filesystem::file_type::not_found)
        return {false, 0, "Cannot reach the history file " + path + ": " + ec.message()};

    if (status.type() == std::filesystem::file_type::not_found) {
        const std::vector<HistoryCells> block = makeBlock(NumberFormat::invariant());
        if (block.empty()) return {true, 0, {}};
        const WriteOutcome written = writeFileAtomically(path, blockText(block));
        if (!written) return {false, 0, "Cannot write the history file " + path + ": " + written.error};
        return {true, moduleRows(block), {}};
    }

    if (status.type() == std::filesystem::file_type::regular && !mayWriteFile(path))
        return {false, 0, refused(path, "is read-only")};
    const HistoryFileCheck check = checkHistoryFile(path);
    if (!check.ok) return {false, 0, refused(path, "is not a history file: " + check.problem)};

    const std::vector<HistoryCells> block = makeBlock(formatWith(check.style.decimalSeparator));
    if (block.empty()) return {true, 0, {}};
    // A last line without its line end would run into the block's first row.
    const std::string text = (check.style.endsMidLine ? "\n" : "") + blockText(block);
    const WriteOutcome written = appendFileAtomically(path, encodeInStyle(text, check.style), &check.stamp);
    if (!written) return {false, 0, "Cannot write the history file " + path + ": " + written.error};
    return {true, moduleRows(block), {}};
}

}  // namespace zm
