/*
 * Stores the history grid as a vector of rows whose row 0 holds the column titles, together with a
 * running counter for data-row numbers and a saved flag. appendBlock and renumber both clear the
 * number cell of header rows and give data rows consecutive numbers, appendBlock continuing from
 * the counter and renumber restarting at 1. clear and replaceRows bring back a starting shape of
 * the titles plus at least one row.
 */
#include "history/HistoryTable.h"

#include <algorithm>

namespace zm {

bool HistoryRow::isHeader() const { return cells[kTitleColumn].find('#') != std::string::npos; }

bool HistoryRow::isBlank() const {
    // begin() + 1 skips the number column, so the starting row numbered "1" still counts as blank.
    return std::all_of(cells.begin() + 1, cells.end(), [](const std::string& c) { return c.empty(); });
}

const HistoryCells& historyColumnTitles() {
    static const HistoryCells titles = {
        "",           "R [Ohm]  ",       "_dTmax [K]  ",    "_dTmax [K]  ",  "_dTmax [K]  ",
        "Z-,[1/1000 K] ", "Z+,[1/1000 K] ", "Z, [1/1000 K] ", "Tconst [sec] ", "Tconst [sec] ",
        "Tconst [sec] ", "I, [mA] ",      "Coef________",
    };
    return titles;
}

HistoryTable::HistoryTable() {
    rows_.resize(2);
    rows_[0].cells = historyColumnTitles();
    rows_[1].cells[kNumberColumn] = std::to_string(1);
}

void HistoryTable::appendBlock(const std::vector<HistoryCells>& block) {
    if (block.empty()) return;
    saved_ = false;
    // A table showing only its blank starting row takes the block from row 1
    // (and holds no numbered module yet).
    if (isEmpty()) {
        // The blank row is dropped rather than filled, so the block's first row lands at index 1
        // and its first data row gets number 1.
        rows_.pop_back();
        rowCounter_ = 0;
    }
    for (const HistoryCells& cells : block) {
        HistoryRow row{cells, 0};
        if (row.isHeader()) {
            row.cells[kNumberColumn].clear();
        } else {
            // Example: with the counter at 3, a block of one header and two data rows clears the
            // header's number, numbers the data rows 4 and 5 and leaves the counter at 5.
            row.cells[kNumberColumn] = std::to_string(++rowCounter_);
        }
        rows_.push_back(std::move(row));
    }
}

void HistoryTable::replaceRows(std::vector<HistoryCells> rows) {
    // resize(1) keeps only the titles row; the old marks and rows below it go.
    rows_.resize(1);
    rows_.reserve(rows.size() + 1);
    for (HistoryCells& cells : rows) rows_.push_back(HistoryRow{std::move(cells), 0});
    if (rows_.size() < 2) rows_.emplace_back();
    renumber();
}

void HistoryTable::clear() {
    // A table with no row below the titles has no number to keep, and the new row's number cell
    // stays empty.
    std::string firstNumber = rows_.size() > 1 ? rows_[1].cells[kNumberColumn] : "";
    rows_.resize(1);
    rows_.emplace_back();
    rows_[1].cells[kNumberColumn] = std::move(firstNumber);
    rowCounter_ = 0;
    saved_ = true;
}

void HistoryTable::truncate(int newCount) {
    // Never below 2, and it only shrinks: a count at or above rowCount() leaves the rows alone.
    newCount = std::max(newCount, 2);
    if (newCount < rowCount()) rows_.resize(newCount);
}

void HistoryTable::renumber() {
    int number = 0;
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        HistoryRow& row = rows_[r];
        row.mark = 0;
        if (row.isHeader()) {
            row.cells[kNumberColumn].clear();
        } else {
            row.cells[kNumberColumn] = std::to_string(++number);
        }
    }
    rowCounter_ = number;
}

}  // namespace zm
