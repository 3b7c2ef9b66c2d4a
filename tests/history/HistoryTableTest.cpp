/*
 * Checks how HistoryTable lays out its rows: a title row, then blocks of one header row followed
 * by numbered data rows, with cell taking the column first and the row second. A new table has one
 * blank row numbered 1. The first appended block takes that row over, while later blocks go below
 * it and their data rows keep counting on. The header and data helpers fill column kTitleColumn,
 * which the tests read back as column 1, so only rows built by header start with '#'.
 */
#include <gtest/gtest.h>

#include "history/HistoryTable.h"

namespace zm {
namespace {

HistoryCells header(const std::string& title) {
    HistoryCells c;
    c[kTitleColumn] = title;
    return c;
}

HistoryCells data(const std::string& r) {
    HistoryCells c;
    c[kTitleColumn] = r;
    c[2] = "60.00";
    return c;
}

TEST(HistoryTable, StartsWithTitlesAndOneNumberedBlankRow) {
    HistoryTable table;
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.row(0).cells, historyColumnTitles());
    EXPECT_EQ(table.cell(12, 0), "Coef________");
    EXPECT_EQ(table.cell(0, 1), "1");
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.isSaved());
    EXPECT_EQ(table.rowCounter(), 0);
}

TEST(HistoryTable, FirstBlockTakesTheBlankRowAndLaterBlocksAppend) {
    HistoryTable table;
    table.appendBlock({header("#A"), data("1.000"), data("1.100")});
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.cell(1, 1), "#A");
    EXPECT_EQ(table.cell(0, 1), "");

    table.appendBlock({header("#B"), data("1.200")});
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.cell(1, 4), "#B");
    // The rows now read: titles, #A, two data rows, #B, one data row. The last data row is
    // therefore number 3, and header rows get no number.
    EXPECT_EQ(table.cell(0, 5), "3");
    EXPECT_EQ(table.rowCounter(), 3);
}

TEST(HistoryTable, AHeldRowOneIsNeverOverwritten) {
    // A table of exactly two rows whose row 1 holds a loaded module keeps it.
    HistoryTable table;
    table.replaceRows({data("2.000")});
    table.appendBlock({header("#A"), data("1.000")});
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.cell(1, 1), "2.000");
    EXPECT_EQ(table.cell(0, 3), "2");
}

TEST(HistoryTable, HeaderIsAnyRowWithHashInColumnOne) {
    HistoryRow row;
    row.cells[1] = "Type #5";
    EXPECT_TRUE(row.isHeader());
    row.cells[1] = "1.234";
    EXPECT_FALSE(row.isHeader());
}

TEST(HistoryTable, ClearKeepsTheFirstNumberCellOnly) {
    HistoryTable table;
    table.appendBlock({header("#A"), data("1.000")});
    table.clear();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.isSaved());
    EXPECT_EQ(table.rowCounter(), 0);
    EXPECT_EQ(table.cell(0, 1), "");  // row 1 was a header row
}

}  // namespace
}  // namespace zm
