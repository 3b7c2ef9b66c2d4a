#pragma once
// The history table: the 13 text columns of the history window's grid, one
// row per module measured plus one header row per block of additions. The
// cells are the store; numbers are kept already formatted.
#include <array>
#include <string>
#include <vector>

namespace zm {

inline constexpr int kHistoryColumns = 13;
inline constexpr int kNumberColumn = 0;
inline constexpr int kTitleColumn = 1;  // block title of a header row, R of a data row
inline constexpr int kFileColumns = kHistoryColumns - 1;  // columns 1..12 go to files

using HistoryCells = std::array<std::string, kHistoryColumns>;

struct HistoryRow {
    HistoryCells cells;
    int mark = 0;  // selection mark of the history window, 0 or 1

    // A header row carries "#" anywhere in column 1.
    bool isHeader() const;
    // Nothing in columns 1..12 (the number column does not count).
    bool isBlank() const;
};

// Titles of row 0 as stored in the cells.
const HistoryCells& historyColumnTitles();

class HistoryTable {
public:
    // Row 0 titles and one empty row numbered "1", as the window starts.
    HistoryTable();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    HistoryRow& row(int index) { return rows_.at(index); }
    const HistoryRow& row(int index) const { return rows_.at(index); }
    const std::string& cell(int column, int rowIndex) const { return row(rowIndex).cells.at(column); }

    // The number given to the most recent data row.
    int rowCounter() const { return rowCounter_; }
    void setRowCounter(int value) { rowCounter_ = value; }

    // True when the table holds nothing the operator has not been offered to save.
    bool isSaved() const { return saved_; }
    void setSaved(bool saved) { saved_ = saved; }

    // Appends one block: header rows are copied as they are, data rows get
    // the next numbers. A table holding only its one blank row is written
    // over from row 1. Marks the table unsaved.
    void appendBlock(const std::vector<HistoryCells>& block);

    // Replaces every row below the titles (at least one blank row stays).
    // Data rows are numbered 1, 2, ... and the counter follows them.
    void replaceRows(std::vector<HistoryCells> rows);

    // Empties the table to its starting shape: one blank row whose number
    // cell keeps its text; saved, counter 0.
    void clear();

    // Drops the rows from `newCount` on, keeping the titles and one row.
    void truncate(int newCount);

    // Numbers the data rows 1, 2, 3, ... without gaps and clears every mark
    // below the titles; the counter becomes the last number given.
    void renumber();

    // Whether the table holds exactly its one blank row.
    bool isEmpty() const { return rows_.size() == 2 && rows_[1].isBlank(); }

    std::vector<HistoryRow>& rows() { return rows_; }
    const std::vector<HistoryRow>& rows() const { return rows_; }

private:
    std::vector<HistoryRow> rows_;
    int rowCounter_ = 0;
    bool saved_ = true;
};

}  // namespace zm
