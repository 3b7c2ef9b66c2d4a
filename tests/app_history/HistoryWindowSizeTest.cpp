// The history window opens wide enough to show every column of its grid
// without scrolling sideways.
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/history/HistoryGrid.h"
#include "app/history/HistoryWindow.h"
#include "app/history/MainHistory.h"

using namespace zm;
using namespace zm::app;

namespace {

TEST(HistoryWindowSize, OpensWideEnoughForEveryColumn) {
    QMainWindow window;
    MainHistory history(&window, NumberFormat::invariant(), std::string());
    HistoryBlock block{HistoryCells{"", "#Batch 17  Ambient T [C] = 22.0"}};
    for (int i = 0; i < 120; ++i)
        block.push_back(HistoryCells{"", "1.001", "70.00", "71.00", "70.50", "2.50", "2.60", "2.55", "9.00", "9.10",
                                     "9.05", "OK", "1.00000"});
    history.table().appendBlock(block);
    HistoryWindow form(history);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    const HistoryGrid& grid = *form.grid();
    // The test command gives the offscreen platform a screen of 1600 x 1000.
    ASSERT_LE(grid.widthForAllColumns(), form.screen()->availableGeometry().width()) << "a screen too small here";
    EXPECT_GE(form.width(), grid.widthForAllColumns());
    // Nothing to scroll sideways: the last column lies in the view.
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    const QRect last = grid.cellRect(12, 1);
    EXPECT_FALSE(last.isEmpty());
    EXPECT_LE(last.right(), grid.viewport()->width());
    // Rows are still many: only the vertical scroll bar is needed.
    EXPECT_GT(grid.verticalScrollBar()->maximum(), 0);
}

}  // namespace
