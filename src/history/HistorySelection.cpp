/*
 * Mouse marking and deletion of history rows act directly on the table's rows vector. Row 0 holds
 * the titles and is never removed, and a deletion ends by renumbering, which clears every mark
 * below the titles.
 */
#include "history/HistorySelection.h"

#include <algorithm>

namespace zm {

void clickCorner(HistoryTable& table, MouseButton button) {
    auto& rows = table.rows();
    if (button == MouseButton::Left) {
        // Left click toggles from row 0's mark: 0 marks every row including the titles, 1 unmarks
        // them all.
        const int mark = rows[0].mark == 0 ? 1 : 0;
        for (HistoryRow& row : rows) row.mark = mark;
        return;
    }
    // Row 0's mark is left alone, so the next left click still knows whether the corner marked
    // everything.
    for (std::size_t r = 1; r < rows.size(); ++r) rows[r].mark = rows[r].mark ? 0 : 1;
}

void clickNumberColumn(HistoryTable& table, int rowIndex) {
    if (rowIndex < 1 || rowIndex >= table.rowCount()) return;
    HistoryRow& row = table.row(rowIndex);
    row.mark = row.mark ? 0 : 1;
}

int popupRowAt(const HistoryTable& table, int rowIndex) {
    if (rowIndex < 1 || rowIndex >= table.rowCount()) return -1;
    // Header rows have an empty number cell, so they offer no popup.
    return table.cell(kNumberColumn, rowIndex).empty() ? -1 : rowIndex;
}

int deleteRows(HistoryTable& table, int popupRow) {
    auto& rows = table.rows();
    const auto body = rows.begin() + 1;
    const bool anyMarked = std::any_of(body, rows.end(), [](const HistoryRow& r) { return r.mark == 1; });
    if (!anyMarked) {
        if (popupRow < 1 || popupRow >= table.rowCount()) return 0;
        rows[popupRow].mark = 1;
    }
    // Keep the order of the rows that stay.
    const auto firstRemoved =
        std::stable_partition(body, rows.end(), [](const HistoryRow& r) { return r.mark != 1; });
    const int removed = static_cast<int>(rows.end() - firstRemoved);
    rows.erase(firstRemoved, rows.end());
    if (rows.size() < 2) {
        // The grid keeps one row below its titles.
        const bool saved = table.isSaved();
        table.clear();
        // clear() marks the table saved, so the flag from before the deletion is put back.
        table.setSaved(saved);
        return removed;
    }
    table.renumber();
    return removed;
}

}  // namespace zm
