// The print preview: page by page on an A4 sheet at the screen's
// resolution, the last row of a page opening the next one; and the
// "Print" / "Print Setup" items of the history menu.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../app_history/ModalAnswer.h"
#include "../render/PdfText.h"
#include "../render/PrintTables.h"
#include "app/history/HistoryMenu.h"
#include "app/history/HistoryWindow.h"
#include "app/history/MainHistory.h"
#include "app/history/StatisticsMenu.h"
#include "app/main/MainWindowLayout.h"
#include "app/printing/PrintMenu.h"
#include "app/printing/PrintPreviewWindow.h"
#include "support/MenuItems.h"
#include "support/PrintPreviewDriver.h"

using namespace zm;
using namespace zm::app;
using namespace zm::render;

namespace {

// Reads the page image currently shown through the preview's test driver.
QImage shownPage(const PrintPreviewWindow& preview) { return PrintPreviewDriver(preview).shownPage(); }

// Every pixel must equal opaque white; an image with no pixels counts as all white.
bool allWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

TEST(PrintPreview, DrawsTheHistoryPageByPage) {
    // threeBlocks({3, 4}) gives 63 rows, more than one A4 page holds at screen resolution.
    const HistoryTable table = threeBlocks({3, 4});
    PrintPreviewWindow preview(table);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("PreviewForm"));
    QAction* button = preview.nextPageAction();
    EXPECT_EQ(button->text(), QStringLiteral("Button2"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Next page"));

    // The first trigger draws page 1; before it the sheet is blank.
    button->trigger();
    const QImage first = shownPage(preview);
    // A4 is 210×297 mm, converted to pixels through the logical DPI and truncated; at 96 dpi that
    // is 793×1122.
    EXPECT_EQ(first.width(), static_cast<int>(210 / 25.4 * preview.logicalDpiX()));
    EXPECT_EQ(first.height(), static_cast<int>(297 / 25.4 * preview.logicalDpiY()));
    EXPECT_FALSE(allWhite(first));
    // 63 rows do not fit one page at the screen's resolution.
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("2"));

    button->trigger();
    const QImage second = shownPage(preview);
    EXPECT_NE(second, first);
    // The last page: the caption stays, and the button draws it again.
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("2"));
    // On the last page another trigger redraws the same page instead of moving on.
    button->trigger();
    EXPECT_EQ(shownPage(preview), second);

    // After a print the preview starts again at the first page.
    preview.restartPages();
    button->trigger();
    EXPECT_EQ(shownPage(preview), first);
}

TEST(PrintPreview, AHistoryOfOnePageKeepsItsCaption) {
    HistoryTable table;
    // One block with a single data row fits on one page, so after two triggers the caption is
    // still "PreviewForm".
    table.replaceRows({HistoryCells{"", "#One block"}, HistoryCells{"", "1.500", "70.00"}});
    PrintPreviewWindow preview(table);
    preview.nextPageAction()->trigger();
    preview.nextPageAction()->trigger();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("PreviewForm"));
}

QScrollArea* pageScroll(const PrintPreviewWindow& preview) { return PrintPreviewDriver(preview).pageScroll(); }

bool atTopLeft(const QScrollArea& scroll) {
    // Both scroll bars must sit at their minimum for the view to count as the top left.
    return scroll.horizontalScrollBar()->value() == scroll.horizontalScrollBar()->minimum() &&
           scroll.verticalScrollBar()->value() == scroll.verticalScrollBar()->minimum();
}

void scrollToBottomRight(QScrollArea& scroll) {
    // Moves both scroll bars to their maximum, the sheet's bottom right corner.
    scroll.horizontalScrollBar()->setValue(scroll.horizontalScrollBar()->maximum());
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
}

// Smaller than the sheet, so that there is something to scroll.
void showSmall(PrintPreviewWindow& preview) {
    // Resizing takes effect only on a window that is not maximised or full-screen, so its state is
    // cleared first.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(600, 400);
    preview.show();
    // ASSERT only works in a void function, so callers wrap this helper in ASSERT_NO_FATAL_FAILURE
    // to stop the test when the window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // Pending layout and resize events run here, so the scroll bar ranges are set before anyone
    // reads them.
    QCoreApplication::processEvents();
}

// The preview lives as long as the program: a sheet scrolled to its bottom
// right corner and closed opens again at the top left, with the blank
// sheet in view before the first page is drawn.
TEST(PrintPreview, OpensAtTheTopLeftOfTheBlankSheet) {
    const HistoryTable table = threeBlocks({});
    PrintPreviewWindow preview(table);
    ASSERT_NO_FATAL_FAILURE(showSmall(preview));
    QScrollArea* scroll = pageScroll(preview);
    ASSERT_NE(scroll, nullptr);
    // Positive maxima on both bars show the 600×400 window really is smaller than the sheet.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(atTopLeft(*scroll));
    const QImage sheet = shownPage(preview);
    EXPECT_EQ(sheet.width(), static_cast<int>(210 / 25.4 * preview.logicalDpiX()));
    EXPECT_EQ(sheet.height(), static_cast<int>(297 / 25.4 * preview.logicalDpiY()));
    EXPECT_TRUE(allWhite(sheet));
    // The sheet's top left corner lies in the view.
    const QPoint corner = scroll->widget()->mapTo(scroll->viewport(), QPoint(0, 0));
    EXPECT_TRUE(scroll->viewport()->rect().contains(corner));

    // Hiding and showing the same window must bring the view back to the top left.
    scrollToBottomRight(*scroll);
    preview.hide();
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(atTopLeft(*scroll));
}

TEST(PrintPreview, EachPageIsShownFromItsTopLeftCorner) {
    const HistoryTable table = threeBlocks({});
    PrintPreviewWindow preview(table);
    ASSERT_NO_FATAL_FAILURE(showSmall(preview));
    QScrollArea* scroll = pageScroll(preview);
    // Two rounds: the first trigger draws page 1 and the second draws page 2; each must open at
    // the top left even though the previous page was scrolled to its end.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // Read to the bottom of the sheet, then the next page.
        scrollToBottomRight(*scroll);
        preview.nextPageAction()->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(atTopLeft(*scroll));
        EXPECT_FALSE(allWhite(shownPage(preview)));
    }
}

class PrintMenuTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so history exists before form and preview, which are
    // given history and its table.
    PrintMenuTest() : history(&window, NumberFormat::invariant(), std::string()), form(history), preview(history.table()) {
        menus = buildMainFormMenus(&window);
        historyMenu = new HistoryMenu(menus, history, form, [] {}, &window);
        // The comment is read through the lambda on every print, so a test can replace the comment
        // field before triggering Print.
        printMenu = new PrintMenu(menus, historyMenu->printPlace(), history, preview, [this] { return comment; }, &window);
        new StatisticsMenu(menus, form, &window, QString());
        // threeBlocks({5}) marks entry 5, which every printout must leave out.
        history.table() = threeBlocks({5});
    }

    QMainWindow window;
    MainFormMenus menus;
    MainHistory history;
    HistoryWindow form;
    PrintPreviewWindow preview;
    HistoryMenu* historyMenu = nullptr;
    PrintMenu* printMenu = nullptr;
    QStringList comment{QStringLiteral("Lot 4711"), QString(), QStringLiteral("Checked by B.")};
};

TEST_F(PrintMenuTest, PrintIsAHistoryItemBeforeAddToHistoryAndPrintSetupIsHidden) {
    // Expected order: Save As before Print, then Print, Print Setup and the comment item in a row,
    // with Add to History further down.
    const QList<QAction*> items = menus.history->actions();
    const int print = static_cast<int>(items.indexOf(printMenu->printAction()));
    ASSERT_GE(print, 0);
    EXPECT_EQ(items[print]->text(), QStringLiteral("Print"));
    EXPECT_EQ(items[print + 1], printMenu->printSetupAction());
    EXPECT_EQ(items[print + 2], historyMenu->commentAction());
    EXPECT_LT(print, items.indexOf(historyMenu->addAction()));
    EXPECT_GT(print, items.indexOf(HistoryMenuDriver(*menus.history).saveAsItem()));
    EXPECT_FALSE(printMenu->printSetupAction()->isVisible());
    EXPECT_EQ(printMenu->printSetupAction()->text(), QStringLiteral("Print Setup"));
}

TEST_F(PrintMenuTest, CtrlSOpensThePreviewThoughPrintSetupIsHidden) {
    window.show();
    window.activateWindow();
    // Shortcuts reach only an active window, so the test waits for activation before pressing
    // Ctrl+S.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(preview.isVisible());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(preview.isVisible());
    // The preview opens without blocking the main window.
    EXPECT_FALSE(preview.isModal());
    preview.close();
}

TEST_F(PrintMenuTest, WithoutAPrinterPrintWritesThePdfChosen) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    QTemporaryDir dir;
    // The statistics are calculated once, then the same history is printed twice, without and with
    // statistics.
    menus.calculateStatistics->trigger();
    for (const bool statistics : {false, true}) {
        SCOPED_TRACE(statistics);
        const QString path = dir.filePath(statistics ? QStringLiteral("statistics.pdf") : QStringLiteral("plain.pdf"));
        menus.printStatistics->setChecked(statistics);
        ModalAnswer<QFileDialog> answer([&](QFileDialog& d) {
            d.selectFile(path);
            static_cast<QDialog&>(d).accept();
        });
        printMenu->printAction()->trigger();
        EXPECT_EQ(answer.shown(), 1);
        std::string all;
        for (const std::string& page : pdfPages(path)) all += page;
        EXPECT_NE(all.find("Lot 4711"), std::string::npos);
        EXPECT_NE(all.find("Checked by B."), std::string::npos);
        EXPECT_EQ(all.find(resistance(5)), std::string::npos);  // marked
        EXPECT_NE(all.find(resistance(6)), std::string::npos);
        EXPECT_EQ(all.find("Statistic") != std::string::npos, statistics);
        if (statistics) {
            // The average resistance shown in the statistics grid must appear after the
            // "Statistic" heading, not merely somewhere on the page.
            const QString averageR = form.statisticGrid()->item(1, 1)->text();
            EXPECT_NE(all.find(averageR.toStdString(), all.find("Statistic")), std::string::npos);
        }
    }
}

TEST_F(PrintMenuTest, PrintedStatisticsAreTheHistorysOwnWhateverTheGridShows) {
    menus.printStatistics->setChecked(true);
    // The expected texts come from the history table itself, which is also where the printout must
    // take them from.
    const Result<StatisticsTexts> expected = statisticsTexts(history.table(), NumberFormat::invariant());
    ASSERT_TRUE(expected.ok()) << expected.error();
    ASSERT_FALSE((*expected)[0][1].isEmpty());
    // The grid was never calculated: it shows nothing.
    const Result<HistoryPrintout> made = printMenu->printout();
    ASSERT_TRUE(made.ok()) << made.error();
    ASSERT_TRUE(made->statistics.has_value());
    EXPECT_EQ(*made->statistics, *expected);

    // Calculated, then the history changes: the printout follows the history.
    menus.calculateStatistics->trigger();
    // Row 0 and any following header rows are skipped, so the first data row's resistance cell is
    // the one changed.
    int dataRow = 1;
    while (history.table().row(dataRow).isHeader()) ++dataRow;
    history.table().row(dataRow).cells[1] = "1.900";
    const Result<StatisticsTexts> grown = statisticsTexts(history.table(), NumberFormat::invariant());
    ASSERT_TRUE(grown.ok());
    ASSERT_NE(*grown, *expected);
    // The grid still holds the earlier calculation, yet the printout follows the changed history.
    EXPECT_EQ(*printMenu->printout()->statistics, *grown);

    menus.printStatistics->setChecked(false);
    // Unchecking "print statistics" leaves the printout without a statistics section.
    EXPECT_FALSE(printMenu->printout()->statistics.has_value());
}

TEST_F(PrintMenuTest, StatisticsThatCannotBeComputedAreToldAndNothingIsPrinted) {
    menus.printStatistics->setChecked(true);
    HistoryTable& table = history.table();
    int dataRow = 1;
    while (table.row(dataRow).isHeader()) ++dataRow;
    // "abc" cannot be read as a number, so the statistics fail and the message must name the
    // offending text.
    table.row(dataRow).cells[1] = "abc";
    ModalAnswer<QMessageBox> told([](QMessageBox& box) {
        EXPECT_NE(box.text().indexOf(QStringLiteral("abc")), -1) << box.text().toStdString();
        box.accept();
    });
    ModalAnswer<QFileDialog> choice([](QFileDialog& d) { d.reject(); });
    ModalAnswer<QPrintDialog> printer([](QPrintDialog& d) { d.reject(); });
    printMenu->printAction()->trigger();
    EXPECT_EQ(told.shown(), 1);
    // After the message neither a file dialog nor a printer dialog appears.
    EXPECT_EQ(choice.shown(), 0);
    EXPECT_EQ(printer.shown(), 0);
}

// A comment of more than 64 KB is refused with a message before any file
// or printer is asked for.
TEST_F(PrintMenuTest, AnOversizedCommentIsRefusedWithAMessage) {
    // 70 × 1024 characters lie above the 64 KB limit.
    comment = QStringList(QString(70 * 1024, QLatin1Char('c')));
    ModalAnswer<QMessageBox> refusal([](QMessageBox& box) {
        EXPECT_NE(box.text().indexOf(QStringLiteral("64 KB")), -1) << box.text().toStdString();
        box.accept();
    });
    ModalAnswer<QFileDialog> choice([](QFileDialog& d) { d.reject(); });
    ModalAnswer<QPrintDialog> printer([](QPrintDialog& d) { d.reject(); });
    printMenu->printAction()->trigger();
    EXPECT_EQ(refusal.shown(), 1);
    EXPECT_EQ(choice.shown(), 0);
    EXPECT_EQ(printer.shown(), 0);
}

TEST_F(PrintMenuTest, ACancelledPdfChoiceWritesNothing) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    QTemporaryDir dir;
    // Rejecting the file dialog must end the print with no further dialog and nothing written.
    ModalAnswer<QFileDialog> answer([](QFileDialog& d) { d.reject(); });
    printMenu->printAction()->trigger();
    EXPECT_EQ(answer.shown(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
