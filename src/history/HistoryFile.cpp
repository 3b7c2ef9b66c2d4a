/*
 * Converts between the history table and its TAB-separated text file. historyFileLine writes
 * columns kTitleColumn up to kHistoryColumns, each followed by a TAB, and historyFileText joins
 * these lines for the rows from 1 on. readHistoryFile reads the whole file and has
 * checkHistoryBytes vet the raw bytes first. It then decodes UTF-16 or converts other text to
 * UTF-8, splits it into cells with every decimal mark set to the caller's separator, and finally
 * empties the NAN and INF cells of data rows.
 */
#include "history/HistoryFile.h"

#include "common/AtomicFile.h"
#include "common/TextEncoding.h"
#include "history/HistoryFileStyle.h"

namespace zm {
namespace {

constexpr char kCellEnd = '\t';
constexpr char kLineEnd = '\n';
constexpr int kCheckColumn = 11;  // free text; the other cells of a data row are numbers

bool endsLine(char c) { return c == '\n' || c == '\0'; }

HistoryCells splitLine(std::string_view line) {
    // A CR before the line's end is dropped here, so CR LF files give the same cells as LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    HistoryCells cells;
    int column = kTitleColumn;
    // The loop stops at the last column or at the end of the line. Cells a short line never
    // reaches are left as the default-constructed cells of `cells`, and the TAB after a last cell
    // yields no extra cell because the rest is then empty.
    while (!line.empty() && column < kHistoryColumns) {
        const std::size_t tab = line.find(kCellEnd);
        const std::string_view cell = line.substr(0, tab);
        cells[column++] = std::string(cell);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    return cells;
}

// The NAN and INF of older files stand for figures that could not be
// formed: an empty cell, as such a figure is written today.
void clearNoFigureCells(std::vector<HistoryCells>& rows) {
    for (HistoryCells& cells : rows) {
        // The cells are wrapped in a temporary row only to ask isHeader, so block titles keep
        // their text.
        if (HistoryRow{cells, 0}.isHeader()) continue;
        for (int column = kTitleColumn; column < kHistoryColumns; ++column)
            if (column != kCheckColumn && isNoFigureText(cells[column])) cells[column].clear();
    }
}

}  // namespace

std::string historyFileLine(const HistoryCells& cells) {
    std::string line;
    for (int column = kTitleColumn; column < kHistoryColumns; ++column) {
        line += cells[column];
        // The last cell gets a TAB as well; splitLine stops once the text after it is empty.
        line += kCellEnd;
    }
    line += kLineEnd;
    return line;
}

std::string historyFileText(const HistoryTable& table) {
    std::string text;
    text.reserve(static_cast<std::size_t>(table.rowCount()) * 80);
    // The loop starts at 1, so row 0 is never written.
    for (int r = 1; r < table.rowCount(); ++r) text += historyFileLine(table.row(r).cells);
    return text;
}

std::vector<HistoryCells> splitHistoryText(std::string_view text) {
    std::vector<HistoryCells> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !endsLine(text[end])) ++end;
        rows.push_back(splitLine(text.substr(start, end - start)));
        // Each line end gives one row, empty lines included: "a\tb\n\nc" gives three rows, the
        // middle one with no filled cell.
        start = end + 1;
    }
    return rows;
}

std::vector<HistoryCells> parseHistoryText(std::string_view text, const NumberFormat& nf) {
    std::vector<HistoryCells> rows = splitHistoryText(text);
    for (HistoryCells& cells : rows)
        for (std::string& cell : cells)
            for (char& c : cell)
                if (c == '.' || c == ',') c = nf.decimalSeparator;
    return rows;
}

Outcome writeHistoryFile(const HistoryTable& table, const std::string& path) {
    const Outcome outcome = writeFileAtomically(path, historyFileText(table));
    if (!outcome) return Outcome::failure("Cannot write the history file " + path + ": " + outcome.error());
    return Outcome::success();
}

Result<std::vector<HistoryCells>> readHistoryFile(const std::string& path, const NumberFormat& nf) {
    using Rows = Result<std::vector<HistoryCells>>;
    const FileText file = readWholeFile(path);
    switch (file.status) {
        case FileText::Status::Missing:
            return Rows::failure("The history file " + path + " does not exist");
        case FileText::Status::Failed:
            return Rows::failure("Cannot read the history file " + path + ": " + file.error);
        case FileText::Status::Ok:
            break;
    }
    // What an append to the file checks, a load checks too: text, the
    // shape of the rows, numbers where numbers belong, the line length.
    const Result<HistoryFileStyle> check = checkHistoryBytes(file.text);
    // The check runs on the raw bytes before any decoding, and a failing check ends the load.
    if (!check) return Rows::failure("The history file " + path + " is not a history file: " + check.error());
    std::vector<HistoryCells> rows;
    if (hasUtf16Bom(file.text)) {
        const std::optional<std::string> text = decodeUtf16(file.text);
        if (!text) return Rows::failure("The history file " + path + " holds damaged UTF-16 text");
        // A UTF-16 file is decoded to UTF-8 first; everything else is passed to textFileToUtf8.
        rows = parseHistoryText(*text, nf);
    } else {
        rows = parseHistoryText(textFileToUtf8(file.text), nf);
    }
    // This runs after the decimal rewrite; isNoFigureText looks only at blanks, a sign and
    // letters, none of which that rewrite changes.
    clearNoFigureCells(rows);
    return rows;
}

}  // namespace zm
