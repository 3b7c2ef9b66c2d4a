/*
 * Drives the mouse-selection helpers and row deletion on a HistoryTable whose row 0 sits above the
 * blocks. Each row carries a mark: the corner click toggles or inverts marks, and a number-column
 * click toggles one row. deleteRows removes the marked rows, or the popup row when nothing is
 * marked. After a deletion, module numbers run 1..n without gaps, header rows keep an empty
 * number, and rowCounter() tells where the next addition continues.
 */
#include <gtest/gtest.h>

#include "history/HistorySelection.h"

namespace zm {
namespace {

// Both helpers only fill column 1; the tests tell headers from modules by their position in the
// block given to appendBlock.
HistoryCells header(const std::string& title) {
    HistoryCells c;
    c[1] = title;
    return c;
}

HistoryCells module(const std::string& r) {
    HistoryCells c;
    c[1] = r;
    return c;
}

// One block: header, then modules "m1".."m5" numbered 1..5.
HistoryTable fiveModules() {
    HistoryTable table;
    table.appendBlock({header("#A"), module("m1"), module("m2"), module("m3"), module("m4"), module("m5")});
    return table;
}

// One entry per row including row 0, so a fiveModules() table gives seven marks.
std::vector<int> marks(const HistoryTable& t) {
    std::vector<int> m;
    for (const auto& row : t.rows()) m.push_back(row.mark);
    return m;
}

// Collects column c of rows 1..rowCount()-1, skipping row 0.
std::vector<std::string> column(const HistoryTable& t, int c) {
    std::vector<std::string> out;
    for (int r = 1; r < t.rowCount(); ++r) out.push_back(t.cell(c, r));
    return out;
}

TEST(HistorySelection, CornerAndNumberColumnClicks) {
    HistoryTable t = fiveModules();
    // A left corner click marks all seven rows, row 0 included; a second left click clears them
    // all.
    clickCorner(t, MouseButton::Left);
    EXPECT_EQ(marks(t), std::vector<int>(7, 1));
    clickCorner(t, MouseButton::Left);
    EXPECT_EQ(marks(t), std::vector<int>(7, 0));

    clickNumberColumn(t, 1);  // a header row can be marked too
    clickNumberColumn(t, 3);
    EXPECT_EQ(marks(t), (std::vector<int>{0, 1, 0, 1, 0, 0, 0}));
    clickNumberColumn(t, 3);
    // Before this call only row 1 is marked; inverting rows 1..6 gives {0,0,1,1,1,1,1}, and row 0
    // stays 0.
    clickCorner(t, MouseButton::Right);  // inverts rows 1 and below only
    EXPECT_EQ(marks(t), (std::vector<int>{0, 0, 1, 1, 1, 1, 1}));
}

// Only module rows give a popup row; row 0, headers and indexes past the end give -1.
TEST(HistorySelection, PopupOnlyOverDataRows) {
    const HistoryTable t = fiveModules();
    EXPECT_EQ(popupRowAt(t, 1), -1);  // header
    EXPECT_EQ(popupRowAt(t, 0), -1);
    EXPECT_EQ(popupRowAt(t, 3), 3);
    EXPECT_EQ(popupRowAt(t, 99), -1);
}

TEST(HistorySelection, DeletingMarkedRowsRenumbersWithoutGaps) {
    HistoryTable t = fiveModules();
    clickNumberColumn(t, 3);  // m2
    clickNumberColumn(t, 5);  // m4
    // Rows 3 (m2) and 5 (m4) go; the header keeps an empty number and the remaining modules become
    // 1, 2, 3.
    EXPECT_EQ(deleteRows(t, -1), 2);
    EXPECT_EQ(column(t, 1), (std::vector<std::string>{"#A", "m1", "m3", "m5"}));
    EXPECT_EQ(column(t, 0), (std::vector<std::string>{"", "1", "2", "3"}));
    EXPECT_EQ(marks(t), std::vector<int>(5, 0));
    EXPECT_EQ(t.rowCounter(), 3) << "the next addition continues at 4";
}

TEST(HistorySelection, DeletingAHeaderKeepsTheNumberingConsistent) {
    HistoryTable t = fiveModules();
    t.appendBlock({header("#B"), module("m6")});
    clickNumberColumn(t, 1);
    EXPECT_EQ(deleteRows(t, -1), 1);
    // With header #A gone, m1..m5 keep 1..5 under no header, #B stays unnumbered and m6 stays 6,
    // so the next block's module becomes 7.
    EXPECT_EQ(column(t, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "", "6"}));
    EXPECT_EQ(t.rowCounter(), 6);
    t.appendBlock({header("#C"), module("m7")});
    EXPECT_EQ(t.cell(0, t.rowCount() - 1), "7");
}

TEST(HistorySelection, WithoutMarksThePopupRowGoes) {
    HistoryTable t = fiveModules();
    // With nothing marked, the popup row 4 (m3) is deleted; a later call with -1 and still no
    // marks deletes nothing.
    EXPECT_EQ(deleteRows(t, 4), 1);
    EXPECT_EQ(column(t, 1), (std::vector<std::string>{"#A", "m1", "m2", "m4", "m5"}));
    EXPECT_EQ(deleteRows(t, -1), 0);
    EXPECT_EQ(t.rowCount(), 6);
}

TEST(HistorySelection, DeletingEverythingLeavesTheEmptyTable) {
    HistoryTable t = fiveModules();
    clickCorner(t, MouseButton::Left);
    // Row 0 is marked too, yet only the six block rows are deleted; the empty table still has two
    // rows.
    EXPECT_EQ(deleteRows(t, -1), 6);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.rowCounter(), 0);
    EXPECT_FALSE(t.isSaved()) << "deleting does not count as saving";
    // The first appended block replaces the empty table's second row, so its header lands at row 1
    // and numbering restarts at 1.
    t.appendBlock({header("#B"), module("x")});
    EXPECT_EQ(t.cell(1, 1), "#B");
    EXPECT_EQ(t.cell(0, 2), "1");
}

}  // namespace
}  // namespace zm
