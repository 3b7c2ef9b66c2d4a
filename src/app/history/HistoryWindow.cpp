/*
 * Builds the top-level history window, with the history grid above a fixed-height panel holding a
 * statistics table and a "Save to CSV" button. The window keeps a snapshot in shown_ of the
 * table's row count, row counter and saved flag. A 300 ms timer, running only while the window is
 * visible, refreshes the grid whenever that snapshot changes. Grid releases arrive through
 * cellReleased: corner and number-column clicks go to clickCorner and clickNumberColumn, and a
 * right click elsewhere opens the Delete menu. The statistics are recalculated only on explicit
 * calls, never by the timer. Failures are shown in critical message boxes.
 */
#include "app/history/HistoryWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/history/HistoryGrid.h"
#include "app/history/MainHistory.h"
#include "common/AtomicFile.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStatistics.h"

namespace zm::app {

namespace {

constexpr QSize kDesignSize{679, 404};
constexpr int kBottomPanelHeight = 119;
constexpr int kStatisticColumns = 8, kStatisticRows = 4;
constexpr int kStatisticRowHeight = 21;
constexpr int kStatisticLeft = 8, kStatisticTop = 14;
constexpr int kCsvButtonSize = 50;
constexpr int kCsvButtonPadding = 12;
constexpr int kGridLineWidth = 1;
// Additions come from the main window while this window is open.
constexpr int kWatchIntervalMs = 300;

// Any button other than the right one counts as Left.
MouseButton historyButton(Qt::MouseButton button) {
    return button == Qt::RightButton ? MouseButton::Right : MouseButton::Left;
}

}  // namespace

HistoryWindow::HistoryWindow(MainHistory& history, QWidget* parent) : QWidget(parent, Qt::Window), history_(history) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QString::fromLatin1(kHistoryCaption));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The grid keeps a reference to the table inside history_, so history_ must outlive the grid.
    HGrid_ = new HistoryGrid(history_.table(), this);
    column->addWidget(HGrid_, 1);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(kBottomPanelHeight);
    buildStatisticGrid(panel);
    saveToCsv_ = new QPushButton(QString::fromLatin1(kSaveToCsvCaption), panel);
    saveToCsv_->setObjectName(QStringLiteral("btnSaveToCsv"));
    // 50 x 50 as designed, wider where the caption would not fit.
    const int captionWidth = saveToCsv_->fontMetrics().horizontalAdvance(saveToCsv_->text()) + kCsvButtonPadding;
    // For example, a 62-pixel caption plus 12 pixels of padding gives a 74 x 50 button.
    saveToCsv_->setFixedSize(std::max(kCsvButtonSize, captionWidth), kCsvButtonSize);
    column->addWidget(panel);
    // Wide enough for every column of the grid, within the screen.
    int width = std::max(kDesignSize.width(), HGrid_->widthForAllColumns());
    // widthForAllColumns already includes the frame and a scroll bar. The width is capped at the
    // screen's available width, and the height stays at 404.
    if (const QScreen* shown = screen()) width = std::min(width, shown->availableGeometry().width());
    resize(width, kDesignSize.height());

    popup_ = new QMenu(this);
    QAction* deleteAction = popup_->addAction(QString::fromLatin1(kDeleteCaption));
    deleteAction->setObjectName(QStringLiteral("Delete1"));

    watch_ = new QTimer(this);
    watch_->setInterval(kWatchIntervalMs);

    connect(HGrid_, &HistoryGrid::cellReleased, this, &HistoryWindow::historyGridReleased);
    connect(deleteAction, &QAction::triggered, this, &HistoryWindow::deleteMarkedRows);
    connect(saveToCsv_, &QPushButton::clicked, this, &HistoryWindow::saveToCsv);
    connect(watch_, &QTimer::timeout, this, &HistoryWindow::refreshIfChanged);
    // Takes the first snapshot here, but the timer starts only when the window is shown.
    refresh();
}

void HistoryWindow::buildStatisticGrid(QWidget* panel) {
    StatisticGrid_ = new QTableWidget(kStatisticRows, kStatisticColumns, panel);
    StatisticGrid_->setObjectName(QStringLiteral("StatisticGrid"));
    StatisticGrid_->horizontalHeader()->hide();
    StatisticGrid_->verticalHeader()->hide();
    StatisticGrid_->verticalHeader()->setDefaultSectionSize(kStatisticRowHeight);
    StatisticGrid_->setFrameShape(QFrame::NoFrame);
    StatisticGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatisticGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StatisticGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StatisticGrid_->move(kStatisticLeft, kStatisticTop);
    // Column titles fill row 0 from column 1 on and row titles fill column 0 from row 1 on, so
    // cell (0, 0) stays empty.
    for (int c = 0; c < static_cast<int>(kStatisticsColumnTitles.size()); ++c)
        StatisticGrid_->setItem(0, c + 1, new QTableWidgetItem(QString::fromLatin1(kStatisticsColumnTitles[c])));
    for (int r = 0; r < kStatQuantities; ++r)
        StatisticGrid_->setItem(r + 1, 0, new QTableWidgetItem(QString::fromLatin1(kStatisticsRowTitles[r])));
}

// Equal value columns sharing the width; the last one takes what is left.
void HistoryWindow::layoutStatisticGrid() {
    QWidget* panel = StatisticGrid_->parentWidget();
    // Leaves room for the button and three margins: left, between and right.
    const int clientWidth = panel->width() - saveToCsv_->width() - 3 * kStatisticLeft;
    const int first = StatisticGrid_->columnWidth(0);
    // For example, with clientWidth 500 and a first column of 100, w = 400/7 = 57. Columns 1..6
    // are set to 56 each, used reaches 101 + 6*57 = 443, and the last column gets 57. The
    // remainder of the division always ends up in the last column.
    const int w = (clientWidth - first) / (kStatisticColumns - 1);
    int used = first + kGridLineWidth;
    for (int c = 1; c < kStatisticColumns - 1; ++c) {
        StatisticGrid_->setColumnWidth(c, w - kGridLineWidth);
        used += w;
    }
    StatisticGrid_->setColumnWidth(kStatisticColumns - 1, std::max(0, clientWidth - used));
    // Four rows of 21 pixels plus a grid line each gives a height of 88.
    StatisticGrid_->resize(clientWidth, kStatisticRows * (kStatisticRowHeight + kGridLineWidth));
    // Pinned to the right margin, level with the top of the statistics grid.
    saveToCsv_->move(panel->width() - saveToCsv_->width() - kStatisticLeft, kStatisticTop);
}

void HistoryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStatisticGrid();
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches changes made while the window was hidden before the timer starts polling.
    refreshIfChanged();
    watch_->start();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    watch_->stop();
    QWidget::hideEvent(event);
}

void HistoryWindow::refresh() {
    const HistoryTable& table = history_.table();
    // Only the grid is refreshed here; the statistics table is untouched.
    shown_ = {table.rowCount(), table.rowCounter(), table.isSaved() ? 1 : 0};
    HGrid_->tableChanged();
}

void HistoryWindow::refreshIfChanged() {
    const HistoryTable& table = history_.table();
    // A change that leaves all three values equal does not trigger a refresh.
    if (shown_ != std::array<int, 3>{table.rowCount(), table.rowCounter(), table.isSaved() ? 1 : 0}) refresh();
}

void HistoryWindow::recalculateStatistics() {
    const Result<StatisticsCells> grid = historyStatisticsGrid(history_.table(), history_.numberFormat());
    if (!grid) {
        // The grid keeps the figures it showed.
        showError(QString::fromStdString(grid.error()));
        return;
    }
    const StatisticsCells& cells = grid.value();
    // Cells are offset by one past the title row and column. Only as many columns as cells[r]
    // holds are replaced, and the others keep their old items.
    for (int r = 0; r < kStatQuantities; ++r)
        for (int c = 0; c < static_cast<int>(cells[r].size()); ++c)
            StatisticGrid_->setItem(r + 1, c + 1, new QTableWidgetItem(QString::fromStdString(cells[r][c])));
}

void HistoryWindow::historyGridReleased(int column, int row, Qt::MouseButton button, QPoint globalPos) {
    HistoryTable& table = history_.table();
    // Marking changes cell colours, so the viewport is repainted after corner and number-column
    // clicks. Left clicks in body cells do nothing.
    if (column == 0 && row == 0) {
        clickCorner(table, historyButton(button));
        HGrid_->viewport()->update();
    } else if (column == 0 && row >= 1) {
        clickNumberColumn(table, row);
        HGrid_->viewport()->update();
    } else if (row >= 1 && button == Qt::RightButton) {
        popupRow_ = popupRowAt(table, row);
        // The menu opens only when popupRowAt returns a row of 0 or more.
        if (popupRow_ >= 0) popup_->popup(globalPos);
    }
}

void HistoryWindow::deleteMarkedRows() {
    // Through the session: the recovery journal must lose the rows too.
    history_.session().deleteRows(popupRow_);
    // Reset so that a later Delete without a new right click does not reuse the old row.
    popupRow_ = -1;
    refresh();
    recalculateStatistics();
}

void HistoryWindow::saveToCsv() {
    // The whole export is made first: a cell that does not convert leaves no file.
    const Result<std::string> csv = exportHistoryCsv(history_.table(), history_.numberFormat());
    if (!csv) {
        showError(QString::fromStdString(csv.error()));
        return;
    }
    // The file is chosen only after the export succeeds, and cancelling writes nothing.
    const auto path = chooseFileToSave(this, QString::fromLatin1(kCsvFileFilter), QString::fromLatin1(kCsvFileSuffix));
    if (!path) return;
    // The file is written atomically, and a failure message includes the path.
    const Outcome written = writeFileAtomically(*path, csv.value());
    if (!written) showError(QString::fromStdString("Cannot write " + *path + ": " + written.error()));
}

void HistoryWindow::showError(const QString& message) {
    // The title is the application name.
    QMessageBox::critical(this, QApplication::applicationName(), message);
}

}  // namespace zm::app
