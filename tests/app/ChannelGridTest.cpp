// The channel grid: set-up, colours, failing cells, clicks.
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/widgets/ChannelGrid.h"
#include "app/widgets/GridColors.h"

using namespace zm::app;

// Each test gets a new grid, sized to its size hint and shown, so grabbed images and cellRect
// match the painted layout.
class ChannelGridTest : public ::testing::Test {
protected:
    ChannelGrid grid;

    void SetUp() override {
        grid.resize(grid.sizeHint());
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Colour actually painted in the middle of the cell's left margin.
    QColor paintedAt(int column, int row) {
        // Reads a pixel of the grabbed image one pixel inside the cell's left edge at its vertical
        // middle, so the checks see what was painted and not only what cellColor reports.
        const QImage image = grid.grab().toImage();
        const QRect r = grid.cellRect(column, row);
        return image.pixelColor(r.left() + 1, r.center().y());
    }
};

TEST_F(ChannelGridTest, SetUpFillsNumbersTitlesAndSizes) {
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(grid.cellText(0, row), QString::number(row));
    EXPECT_EQ(grid.cellText(0, 0), QString());
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("R [Ohm]  "));
    EXPECT_EQ(grid.cellText(11, 0), QStringLiteral("Coef________"));
    const QFontMetrics fm(grid.font());
    // The row height is 1.5 font heights, truncated to an int.
    EXPECT_EQ(grid.rowHeight(), static_cast<int>(1.5 * fm.height()));
    // Text columns are the advance of their widest text plus 4 pixels.
    EXPECT_EQ(grid.columnWidth(1), fm.horizontalAdvance(QStringLiteral("R [Ohm]  ")) + 4);
    EXPECT_EQ(grid.columnWidth(0), fm.horizontalAdvance(QStringLiteral("10")) + 4);
    EXPECT_EQ(grid.columnWidth(11), 64);
    // A title row and ten channel rows, each with a 1-pixel line, plus 5, e.g. a row height of 24
    // gives 11 × 25 + 5 = 280.
    EXPECT_EQ(grid.height(), 11 * (grid.rowHeight() + 1) + 5);
}

TEST_F(ChannelGridTest, AutosizeFollowsTheWidestText) {
    grid.setCellText(2, 4, QStringLiteral("a much longer text than the title"));
    grid.autosizeColumn(2);
    EXPECT_EQ(grid.columnWidth(2),
              QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("a much longer text than the title")) + 4);
}

TEST_F(ChannelGridTest, BackgroundColours) {
    // Channels are counted from 0 here, so index 2 marks grid row 3.
    grid.setErrorMark(2, true);  // channel 3
    struct Case {
        int column, row;
        QColor expected;
    };
    // Row 1 starts as the selected row, and column 0 of the error row stays kFixed, so the error
    // mark leaves the number column alone.
    const Case cases[] = {
        {0, 1, gridcolors::kSelected}, {0, 2, gridcolors::kFixed}, {3, 0, gridcolors::kFixed},
        {1, 1, gridcolors::kOddRow},   {1, 2, gridcolors::kEvenRow}, {5, 3, gridcolors::kError},
        {0, 3, gridcolors::kFixed},    {11, 10, gridcolors::kEvenRow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.cellColor(c.column, c.row), c.expected) << c.column << "," << c.row;
        EXPECT_EQ(paintedAt(c.column, c.row), c.expected) << "painted " << c.column << "," << c.row;
    }
    // Index 4 selects row 5, and row 1 goes back to kFixed.
    grid.setSelectedChannel(4);
    EXPECT_EQ(paintedAt(0, 5), gridcolors::kSelected);
    EXPECT_EQ(paintedAt(0, 1), gridcolors::kFixed);
}

TEST_F(ChannelGridTest, FailingCellsOfFailedChannelsAreMarked) {
    // Channel 1 passed (1), channel 2 failed (2): mask 0b1001.
    grid.setPassFailMask(0x9);
    // The predicate is asked for each cell; here only the text "bad" counts as outside the limits.
    grid.setFailMarking([](int, int, const QString& text) { return text == QStringLiteral("bad"); });
    for (int row : {1, 2}) {
        grid.setCellText(4, row, QStringLiteral("bad"));
        grid.setCellText(5, row, QStringLiteral("bad"));
        grid.setCellText(7, row, QStringLiteral("good"));
    }
    EXPECT_EQ(paintedAt(4, 2), gridcolors::kFailedCell);
    // Column 5 is not marked even though its text is "bad".
    EXPECT_EQ(paintedAt(5, 2), gridcolors::kEvenRow);  // column 5 is never marked
    EXPECT_EQ(paintedAt(7, 2), gridcolors::kEvenRow);  // inside the limits
    // Row 1 is not marked even with "bad" text, because its channel passed.
    EXPECT_EQ(paintedAt(4, 1), gridcolors::kOddRow);   // passed channel
}

TEST_F(ChannelGridTest, ClickReportsTheCellUnderTheMouse) {
    QSignalSpy spy(&grid, &ChannelGrid::cellPressed);
    // Each press reports the column, then the row, of the cell under the mouse.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(3, 5).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(0, 0).center());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 3);
    EXPECT_EQ(spy[0][1].toInt(), 5);
    EXPECT_EQ(spy[1][1].toInt(), 0);
    // A point outside the widget maps to no cell.
    EXPECT_FALSE(grid.cellAt({grid.width() + 10, 5}).has_value());
    // A disabled grid (during a run) reports nothing.
    grid.setEnabled(false);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(3, 5).center());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ChannelGridTest, ClearResultsKeepsNumbersAndTitles) {
    grid.setCellText(1, 1, QStringLiteral("1.000"));
    grid.setCellText(11, 10, QStringLiteral("OK"));
    // Only result cells are emptied: column 0 and row 0 keep their texts.
    grid.clearResults();
    EXPECT_EQ(grid.cellText(1, 1), QString());
    EXPECT_EQ(grid.cellText(11, 10), QString());
    EXPECT_EQ(grid.cellText(0, 10), QStringLiteral("10"));
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("R [Ohm]  "));
}
