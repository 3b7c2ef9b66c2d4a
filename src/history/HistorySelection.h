#pragma once
// Marking rows of the history window by mouse and deleting them.
//
// Row 0's mark records whether every row was marked from the corner cell.
#include "history/HistoryTable.h"

namespace zm {

enum class MouseButton { Left, Right };

// Corner cell: left marks every row (titles included) unless they were
// marked from there, which unmarks them; right inverts rows 1 and below.
void clickCorner(HistoryTable& table, MouseButton button);

// Number column of row `rowIndex` (1 or more): inverts that row's mark.
void clickNumberColumn(HistoryTable& table, int rowIndex);

// The row a right click on a data cell of `rowIndex` offers to delete: the
// row itself when it is a numbered data row, otherwise -1 (no popup menu).
int popupRowAt(const HistoryTable& table, int rowIndex);

// "Delete": removes every marked row, or the popup row when none is marked,
// then numbers the data rows 1, 2, 3, ... again. The row counter follows
// the numbering, so the next addition continues from the last number shown.
// Returns the number of rows removed.
int deleteRows(HistoryTable& table, int popupRow);

}  // namespace zm
