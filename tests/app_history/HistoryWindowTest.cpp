// The history window on a history table: drawing, marking by clicks,
// Delete, statistics, "Save to csv", and the history menu items.
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModalAnswer.h"
#include "app/history/HistoryGrid.h"
#include "app/history/HistoryMenu.h"
#include "app/history/MainHistory.h"
#include "app/history/HistoryWindow.h"
#include "app/main/MainWindowLayout.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"
#include "history/HistoryStatistics.h"

using namespace zm;
using namespace zm::app;
namespace fs = std::filesystem;

namespace {

// Only the second cell (r) and the eighth cell (z) vary between rows; the first cell is left empty
// and the other ten are fixed, so thirteen cells in all.
HistoryCells dataRow(const char* r, const char* z) {
    return HistoryCells{"", r, "70.00", "71.00", "70.50", "2.50", "2.60", z, "9.00", "9.10", "9.05", "OK", "1.00000"};
}

// One title row whose second cell holds the title, then one data row per resistance, all with z
// "2.55"; three resistances give a block of four rows.
HistoryBlock block(const char* title, std::initializer_list<const char*> resistances) {
    HistoryBlock b{HistoryCells{"", title}};
    for (const char* r : resistances) b.push_back(dataRow(r, "2.55"));
    return b;
}

// Binary mode keeps the bytes exactly as written, so the export can be compared with the expected
// text byte for byte.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The returned ModalAnswer owns the polling timer, so the caller must keep it alive until the
// dialog has opened and been answered.
ModalAnswer<QFileDialog> chooseFile(const fs::path& path) {
    return ModalAnswer<QFileDialog>([path](QFileDialog& d) {
        d.selectFile(QString::fromStdString(path.string()));
        static_cast<QDialog&>(d).accept();
    });
}

// The box must offer the requested button, as button() gives a null pointer for a standard button
// it does not have.
ModalAnswer<QMessageBox> press(QMessageBox::StandardButton button) {
    return ModalAnswer<QMessageBox>([button](QMessageBox& box) {
        box.button(button)->click();
    });
}

}  // namespace

// Each test gets its own folder, named after the process id and the test, and a table of two
// blocks. Row 0 holds the column titles, rows 1 to 4 hold "#first block" and its three rows, and
// rows 5 to 7 hold "#second block" and its two rows, so rowCount() is 8.
class HistoryWindowTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("zm-hwin-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // history is declared before table and form, so it is built before table binds to it and
    // outlives the window at teardown.
    MainHistory history{nullptr, NumberFormat::invariant(), ""};
    HistoryTable& table = history.table();
    std::unique_ptr<HistoryWindow> form;

    void SetUp() override {
        fs::create_directories(folder);
        // Rows 1..8: #first, 1..3, #second, 4..5, (row 7 = 5th data row) ...
        table.appendBlock(block("#first block", {"1.500", "1.510", "1.520"}));
        table.appendBlock(block("#second block", {"1.530", "1.540"}));
        // The window is built only after both blocks are in the table; later additions are covered
        // by FollowsAdditionsMadeWhileOpen.
        form = std::make_unique<HistoryWindow>(history);
        form->show();
        // Clicks and cell rectangles need laid-out geometry, so the test stops here if the window
        // never gets exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { fs::remove_all(folder); }

    HistoryGrid& grid() { return *form->grid(); }
    // A failed ASSERT inside this void helper only returns from the helper, and the calling test
    // goes on. cellRect is invalid for a row scrolled out of view.
    void click(int column, int row, Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = grid().cellRect(column, row);
        ASSERT_TRUE(rect.isValid()) << column << "," << row;
        QTest::mouseClick(grid().viewport(), button, {}, rect.center());
    }
    // One entry per table row, row 0 included, so the result lines up with vector<int>(rowCount(),
    // ...).
    std::vector<int> marks() const {
        std::vector<int> m;
        for (const HistoryRow& row : table.rows()) m.push_back(row.mark);
        return m;
    }
    // Starts at row 1 and skips the title row, so index 0 is row 1. In the fixture's table,
    // column(kNumberColumn) gives {"", "1", "2", "3", "", "4", "5"}.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> cells;
        for (int r = 1; r < table.rowCount(); ++r) cells.push_back(table.cell(c, r));
        return cells;
    }
};

TEST_F(HistoryWindowTest, DrawsHeaderBandsRowColoursAndMarks) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("History"));
    EXPECT_EQ(grid().cellColor(5, 1), QColor(Qt::white));   // header band
    EXPECT_EQ(grid().cellColor(5, 2), QColor(200, 200, 200));  // even row
    EXPECT_EQ(grid().cellColor(5, 3), QColor(255, 255, 255));  // odd row
    EXPECT_EQ(grid().cellColor(0, 3), QColor(244, 244, 240));  // fixed column
    // cellColor reads the mark when asked, so no repaint is needed for this check; the pixel check
    // below needs update() first.
    table.row(3).mark = 1;
    EXPECT_EQ(grid().cellColor(5, 3), QColor(24, 41, 158));

    // What reaches the screen: the marked row's colour, between its texts.
    grid().viewport()->update();
    const QImage image = grid().viewport()->grab().toImage();
    const QRect cell = grid().cellRect(5, 3);
    // The sample is taken one pixel inside the cell's top-left corner, clear of the grid line and
    // of the text.
    EXPECT_EQ(image.pixelColor(cell.left() + 1, cell.top() + 1), QColor(24, 41, 158));
    const QRect band = grid().cellRect(2, 1);
    EXPECT_EQ(image.pixelColor(band.right() - 1, band.top() + 1), QColor(Qt::white));

    // Column 0 fits the widest number.
    EXPECT_GT(grid().columnWidth(0), QFontMetrics(grid().font()).horizontalAdvance(QStringLiteral("5")));
}

TEST_F(HistoryWindowTest, FollowsAdditionsMadeWhileOpen) {
    QScrollBar* bar = grid().verticalScrollBar();
    // Eight rows fit in the view, so there is nothing to scroll vertically yet.
    EXPECT_EQ(bar->maximum(), 0);
    HistoryBlock many{HistoryCells{"", "#many"}};
    for (int i = 0; i < 40; ++i) many.push_back(dataRow("1.600", "2.55"));
    // Forty more data rows are numbered 6 to 45, giving 48 rows in the table.
    table.appendBlock(many);
    // The window notices by itself: additions come from the main window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum());
    EXPECT_TRUE(grid().cellRect(0, table.rowCount() - 1).isValid());
    EXPECT_FALSE(grid().cellRect(0, 1).isValid());
    EXPECT_TRUE(grid().cellRect(3, 0).isValid());  // the titles stay
    // Column 0 has had to widen for the two-digit number 45.
    EXPECT_GE(grid().columnWidth(0), QFontMetrics(grid().font()).horizontalAdvance(QStringLiteral("45")));
}

TEST_F(HistoryWindowTest, ClicksMarkRows) {
    const int n = table.rowCount();
    // A left click on the corner toggles every row, the title row 0 included, so a second click
    // clears them all again.
    click(0, 0);  // corner, left: everything, titles included
    EXPECT_EQ(marks(), std::vector<int>(n, 1));
    click(0, 0);
    EXPECT_EQ(marks(), std::vector<int>(n, 0));
    click(0, 3);
    click(0, 5);  // a header row can be marked too
    std::vector<int> expected(n, 0);
    expected[3] = expected[5] = 1;
    EXPECT_EQ(marks(), expected);
    // Unlike the left click, this leaves row 0 alone: rows 3 and 5 go back to 0 and rows 1, 2, 4,
    // 6 and 7 become 1.
    click(0, 0, Qt::RightButton);  // inverts rows 1 and below
    for (int r = 1; r < n; ++r) expected[r] = expected[r] ? 0 : 1;
    EXPECT_EQ(marks(), expected);
    click(4, 2);  // a left click on a data cell marks nothing
    EXPECT_EQ(marks(), expected);
}

// With nothing marked, Delete removes only the row the menu was opened on. Removing row 3
// ("1.510") leaves "1.520" third, renumbers the later data rows 3 and 4, and leaves rowCounter at
// 4.
TEST_F(HistoryWindowTest, RightClickOffersDeleteOnDataRowsOnly) {
    click(3, 1, Qt::RightButton);  // header row
    EXPECT_EQ(form->popupRow(), -1);
    EXPECT_FALSE(form->popupMenu()->isVisible());

    click(3, 3, Qt::RightButton);  // data row numbered 2
    EXPECT_EQ(form->popupRow(), 3);
    EXPECT_TRUE(form->popupMenu()->isVisible());
    form->popupMenu()->actions().constFirst()->trigger();
    EXPECT_EQ(column(kNumberColumn), (std::vector<std::string>{"", "1", "2", "", "3", "4"}));
    EXPECT_EQ(column(kTitleColumn)[2], "1.520");
    EXPECT_EQ(table.rowCounter(), 4);
}

// Rows 3, 5 and 7 are marked, so the Delete opened on row 2 removes those three and keeps row 2.
// The second block's remaining row "1.530" then sits under the first title, and every mark is
// cleared on the five rows left.
TEST_F(HistoryWindowTest, DeleteRemovesMarkedRowsRenumbersAndRecalculates) {
    click(0, 3);  // data 2
    click(0, 5);  // #second
    click(0, 7);  // data 5
    click(2, 2, Qt::RightButton);
    form->popupMenu()->actions().constFirst()->trigger();
    EXPECT_EQ(column(kTitleColumn), (std::vector<std::string>{"#first block", "1.500", "1.520", "1.530"}));
    EXPECT_EQ(column(kNumberColumn), (std::vector<std::string>{"", "1", "2", "3"}));
    EXPECT_EQ(marks(), std::vector<int>(5, 0));

    // The statistics are computed straight from the table and formatted the same way, so the
    // window's grid has to match them. The "1.517" read at (1,1) matches the mean of 1.500, 1.520
    // and 1.530, that is 4.550 / 3 = 1.5167.
    const Result<HistoryStatistics> statistics = computeHistoryStatistics(table, NumberFormat::invariant());
    ASSERT_TRUE(statistics.ok()) << statistics.error();
    const StatisticsCells expected = statisticsCells(*statistics, NumberFormat::invariant());
    ASSERT_NE(form->statisticGrid()->item(1, 1), nullptr);
    EXPECT_EQ(form->statisticGrid()->item(1, 1)->text().toStdString(), expected[0][0]);
    EXPECT_EQ(form->statisticGrid()->item(1, 1)->text(), QStringLiteral("1.517"));
    // Row 0 and column 0 of the statistic grid hold the labels, which is why the values start at
    // (1,1).
    EXPECT_EQ(form->statisticGrid()->item(0, 7)->text(), QStringLiteral("Cp"));
    EXPECT_EQ(form->statisticGrid()->item(3, 0)->text(), QStringLiteral("Tconst"));
}

TEST_F(HistoryWindowTest, SaveToCsvWritesTheExportUnderTheChosenName) {
    // The answer exists before the click because the dialog runs modally inside the click; its
    // timer fires in that nested event loop.
    auto answer = chooseFile(folder / "export");  // no extension: ".csv" is added
    QTest::mouseClick(form->saveToCsvButton(), Qt::LeftButton);
    EXPECT_EQ(answer.shown(), 1);
    const fs::path written = folder / "export.csv";
    ASSERT_TRUE(fs::exists(written));
    const Result<std::string> expected = exportHistoryCsv(table, NumberFormat::invariant());
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(readFile(written), expected.value());
    // rfind(..., 0) == 0 is the starts-with test: the export begins with the column-names line.
    EXPECT_EQ(readFile(written).rfind(kCsvNamesLine, 0), 0u);
}

// A cell that is not a number makes the export fail, and the box has to name that cell. No file
// dialog is answered here, so the error must come before any name is asked for; the folder stays
// empty.
TEST_F(HistoryWindowTest, SaveToCsvWithABadCellShowsTheErrorAndWritesNothing) {
    table.row(3).cells[5] = "two";
    QString shown;
    ModalAnswer<QMessageBox> error([&](QMessageBox& box) {
        shown = box.text();
        box.accept();
    });
    QTest::mouseClick(form->saveToCsvButton(), Qt::LeftButton);
    EXPECT_EQ(error.shown(), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("two"))) << shown.toStdString();
    EXPECT_TRUE(fs::is_empty(folder));
}

// Adds a main window with its menus. The history window is hidden first, so showHistory starts
// from the hidden state, and the add callback only counts its calls.
class HistoryMenuTest : public HistoryWindowTest {
protected:
    // mainWindow is declared before menus, so buildMainFormMenus receives a window that is already
    // built.
    QMainWindow mainWindow;
    MainFormMenus menus = buildMainFormMenus(&mainWindow);
    HistoryMenu* menu = nullptr;
    int additions = 0;

    void SetUp() override {
        HistoryWindowTest::SetUp();
        form->hide();
        menu = new HistoryMenu(menus, history, *form, [this] { ++additions; }, &mainWindow);
    }
};

TEST_F(HistoryMenuTest, AddToHistoryAddsTheCurrentResults) {
    ASSERT_NE(menu->addAction(), nullptr);
    EXPECT_EQ(menu->addAction()->text(), QStringLiteral("Add to History"));
    menu->addAction()->trigger();
    EXPECT_EQ(additions, 1);
}

// updateItems copies the window's visibility into the check mark and enables Save only while the
// table holds unsaved rows.
TEST_F(HistoryMenuTest, ShowTogglesTheWindowAndOpeningTheMenuReflectsTheState) {
    menus.showHistory->trigger();
    EXPECT_TRUE(form->isVisible());
    menus.showHistory->trigger();
    EXPECT_FALSE(form->isVisible());

    form->show();
    menu->updateItems();
    EXPECT_TRUE(menus.showHistory->isChecked());
    EXPECT_TRUE(menu->saveAction()->isEnabled());  // the two blocks are unsaved
    table.setSaved(true);
    menu->updateItems();
    EXPECT_FALSE(menu->saveAction()->isEnabled());
}

// Cancel keeps every row. No clears the table without saving and counts the empty table as saved.
TEST_F(HistoryMenuTest, NewAsksBeforeClearingUnsavedRows) {
    const int rows = table.rowCount();
    {
        QString asked;
        ModalAnswer<QMessageBox> cancel([&](QMessageBox& box) {
            asked = box.text();
            box.button(QMessageBox::Cancel)->click();
        });
        menu->newAction()->trigger();
        EXPECT_EQ(asked, QStringLiteral("Save history to the file?"));
        EXPECT_EQ(table.rowCount(), rows);
    }
    {
        auto no = press(QMessageBox::No);
        menu->newAction()->trigger();
        EXPECT_EQ(no.shown(), 1);
        EXPECT_TRUE(table.isEmpty());
        EXPECT_TRUE(table.isSaved());
    }
}

// Save adds ".txt" to the chosen name and marks the table saved. The later block makes it unsaved
// again, so Load first asks whether to save.
TEST_F(HistoryMenuTest, SaveThenLoadGivesTheSameRowsAndStatistics) {
    const std::vector<std::string> titles = column(kTitleColumn);
    {
        auto file = chooseFile(folder / "batch");
        menu->saveAction()->trigger();
        EXPECT_EQ(file.shown(), 1);
    }
    ASSERT_TRUE(fs::exists(folder / "batch.txt"));
    EXPECT_TRUE(table.isSaved());

    table.appendBlock(block("#later", {"9.999"}));
    {
        // Both answers wait before the trigger. The message box comes first, then the file dialog,
        // and each ModalAnswer acts only on its own dialog type.
        auto no = press(QMessageBox::No);  // drop the later block
        auto file = chooseFile(folder / "batch.txt");
        menu->loadAction()->trigger();
        EXPECT_EQ(no.shown(), 1);
        EXPECT_EQ(file.shown(), 1);
    }
    EXPECT_EQ(column(kTitleColumn), titles);
    EXPECT_EQ(column(kNumberColumn), (std::vector<std::string>{"", "1", "2", "3", "", "4", "5"}));
    ASSERT_NE(form->statisticGrid()->item(1, 5), nullptr);
    // Min R of 1.500 and Max R of 1.540 show that the file's five data rows came back and the
    // "9.999" row was dropped.
    EXPECT_EQ(form->statisticGrid()->item(1, 5)->text(), QStringLiteral("1.500"));  // Min R
    EXPECT_EQ(form->statisticGrid()->item(1, 6)->text(), QStringLiteral("1.540"));  // Max R
}
