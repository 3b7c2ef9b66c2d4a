/*
 * Draws a HistoryTable on a scroll area, with row 0 and column 0 pinned while the rest moves with
 * the scroll bars. The vertical value counts body rows hidden above the view, so the first body
 * row is 1 + value, and the horizontal value is the pixel shift of the body columns. Column widths
 * live in widths_: columns 1..10 are fitted to their titles once, column 0 is refitted to its
 * widest cell on every tableChanged, and the rest stay at 64. rowTop, columnLeft, cellRect and
 * cellAt all derive geometry from these widths and the scroll values, and paintEvent draws only
 * the rows that fit the viewport.
 */
#include "app/history/HistoryGrid.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/widgets/GridColors.h"
#include "render/MarkupPainter.h"

namespace zm::app {

namespace {

constexpr int kGridLineWidth = 1;
constexpr int kFitExtra = 3;
constexpr int kDefaultColumnWidth = 64;
constexpr int kLastTitledColumn = 10;
constexpr double kRowHeightFactor = 1.5;
const QColor kMarked{24, 41, 158};
const QColor kHeaderBand = Qt::white;

}  // namespace

HistoryGrid::HistoryGrid(const HistoryTable& table, QWidget* parent) : QAbstractScrollArea(parent), table_(table) {
    setObjectName(QStringLiteral("HGrid"));
    // For example, a 14-pixel font height gives rows 21 pixels high.
    rowHeight_ = static_cast<int>(QFontMetrics(font()).height() * kRowHeightFactor);
    widths_.fill(kDefaultColumnWidth);
    // The titles are read from row 0. Column 0 is sized later by tableChanged, and columns after
    // 10 keep the default width.
    for (int column = 1; column <= kLastTitledColumn; ++column) fitToTitle(column);
    verticalScrollBar()->setSingleStep(1);
    tableChanged();
}

void HistoryGrid::tableChanged() {
    fitColumn(0);
    updateScrollBars();
    viewport()->update();
}

// Measures every row, including the title row, and adds the grid line plus 3 pixels. For example,
// a widest text of 40 pixels gives a width of 44. With no rows the width is 4.
void HistoryGrid::fitColumn(int column) {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const HistoryRow& row : table_.rows())
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(row.cells[column])));
    widths_[column] = widest + kGridLineWidth + kFitExtra;
}

void HistoryGrid::fitToTitle(int column) {
    const QFontMetrics fm(font());
    widths_[column] = fm.horizontalAdvance(QString::fromStdString(table_.cell(column, 0))) + kGridLineWidth + kFitExtra;
}

// The width of column 0 plus its grid line, which is where the scrolled columns begin.
int HistoryGrid::fixedWidth() const { return widths_[0] + kGridLineWidth; }

int HistoryGrid::bodyWidth() const {
    int width = 0;
    for (int column = 1; column < kHistoryColumns; ++column) width += widths_[column] + kGridLineWidth;
    return width;
}

int HistoryGrid::widthForAllColumns() const {
    // Always counts a vertical scroll bar's width, whether or not one is showing.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return fixedWidth() + bodyWidth() + 2 * frameWidth() + scrollBar;
}

void HistoryGrid::updateScrollBars() {
    const int pitch = rowHeight_ + kGridLineWidth;
    const int bodyRows = table_.rowCount() - 1;
    // The title row's slot is taken off first. For example, a viewport 220 high with a pitch of 22
    // gives (220-22)/22 = 9 rows, so 30 body rows give a range of 0..21. The result is at least 1,
    // so the page step never drops to zero.
    const int visibleRows = std::max(1, (viewport()->height() - pitch) / pitch);
    verticalScrollBar()->setRange(0, std::max(0, bodyRows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    // Only the width to the right of the fixed column is available to the scrolled columns.
    const int visibleWidth = std::max(0, viewport()->width() - fixedWidth());
    horizontalScrollBar()->setRange(0, std::max(0, bodyWidth() - visibleWidth));
    horizontalScrollBar()->setPageStep(visibleWidth);
}

// A row above the view becomes the first visible row, and a row below it becomes the last. For
// example, with 9 visible rows, row 25 sets the value to 16, so rows 17..25 show. The scroll bar
// clamps any out-of-range value.
void HistoryGrid::scrollToRow(int row) {
    const int first = firstBodyRow();
    const int visibleRows = verticalScrollBar()->pageStep();
    if (row < first) verticalScrollBar()->setValue(row - 1);
    else if (row >= first + visibleRows) verticalScrollBar()->setValue(row - visibleRows);
}

int HistoryGrid::firstBodyRow() const { return 1 + verticalScrollBar()->value(); }

// The first body row sits one pitch below the title row. Rows above firstBodyRow get negative
// tops.
int HistoryGrid::rowTop(int row) const {
    return row == 0 ? 0 : (rowHeight_ + kGridLineWidth) * (row - firstBodyRow() + 1);
}

// The body columns start right after the fixed column and shift left by the horizontal scroll
// value.
int HistoryGrid::columnLeft(int column) const {
    if (column == 0) return 0;
    int x = fixedWidth() - horizontalScrollBar()->value();
    for (int c = 1; c < column; ++c) x += widths_[c] + kGridLineWidth;
    return x;
}

QRect HistoryGrid::cellRect(int column, int row) const {
    if (column < 0 || column >= kHistoryColumns || row < 0 || row >= table_.rowCount()) return {};
    // Body rows scrolled above the view have no rectangle.
    if (row > 0 && row < firstBodyRow()) return {};
    const QRect rect(columnLeft(column), rowTop(row), widths_[column], rowHeight_);
    // A body column lying entirely under the fixed column is hidden. A column only partly under it
    // still returns its full rectangle.
    if (column > 0 && rect.right() < fixedWidth()) return {};
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

// Slot 0 is the title row, and slot n is row firstBodyRow + n - 1. For example, with a scroll
// value of 5, y = 50 and a pitch of 22, the slot is 2 and the row is 7. Hit widths include the
// grid line, so there are no gaps between cells, and any x past the last column yields nothing.
std::optional<HistoryCell> HistoryGrid::cellAt(QPoint pos) const {
    const int pitch = rowHeight_ + kGridLineWidth;
    if (pos.x() < 0 || pos.y() < 0) return std::nullopt;
    const int slot = pos.y() / pitch;
    const int row = slot == 0 ? 0 : firstBodyRow() + slot - 1;
    if (row >= table_.rowCount()) return std::nullopt;
    if (pos.x() < fixedWidth()) return HistoryCell{0, row};
    for (int column = 1; column < kHistoryColumns; ++column) {
        const int left = columnLeft(column);
        if (pos.x() >= left && pos.x() < left + widths_[column] + kGridLineWidth) return HistoryCell{column, row};
    }
    return std::nullopt;
}

// The checks run in order of precedence. Header rows are white in the body columns even when
// marked, a mark beats the fixed colour in column 0, and other cells alternate by row parity.
QColor HistoryGrid::cellColor(int column, int row) const {
    const HistoryRow& r = table_.row(row);
    if (column > 0 && row > 0 && r.isHeader()) return kHeaderBand;
    if (r.mark == 1) return kMarked;
    if (column == 0 || row == 0) return gridcolors::kFixed;
    return row % 2 == 1 ? gridcolors::kOddRow : gridcolors::kEvenRow;
}

void HistoryGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int pitch = rowHeight_ + kGridLineWidth;
    const int width = viewport()->width(), height = viewport()->height();
    // Clamps to the last table row. When only the title row exists, the body loops below do not
    // run, because firstBodyRow is at least 1.
    const int lastRow = std::min(table_.rowCount() - 1, firstBodyRow() + height / pitch);

    // Scrolling cells first, then the fixed column and row over them.
    painter.setClipRect(fixedWidth(), pitch, width, height);
    // Clipping keeps partly scrolled body cells from painting over the fixed column and title row.
    // Those are drawn afterwards in their own clip regions, and the corner cell is drawn last.
    for (int row = firstBodyRow(); row <= lastRow; ++row) drawRow(painter, row, rowTop(row), 1, kHistoryColumns - 1);
    painter.setClipRect(0, pitch, fixedWidth(), height);
    for (int row = firstBodyRow(); row <= lastRow; ++row) drawRow(painter, row, rowTop(row), 0, 0);
    painter.setClipRect(fixedWidth(), 0, width, pitch);
    drawRow(painter, 0, 0, 1, kHistoryColumns - 1);
    painter.setClipping(false);
    drawRow(painter, 0, 0, 0, 0);
}

// Each cell is first filled one pixel larger in the grid line colour and then filled with its own
// colour, which leaves a line on its right and bottom. A header row in the body columns is
// replaced by the band, while its column 0 cell is drawn normally.
void HistoryGrid::drawRow(QPainter& painter, int row, int y, int firstColumn, int lastColumn) {
    const HistoryRow& r = table_.row(row);
    if (row > 0 && r.isHeader() && firstColumn > 0) {
        drawHeaderBand(painter, row, y);
        return;
    }
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const QRect rect(columnLeft(column), y, widths_[column], rowHeight_);
        painter.fillRect(rect.adjusted(0, 0, kGridLineWidth, kGridLineWidth), gridcolors::kGridLine);
        painter.fillRect(rect, cellColor(column, row));
        render::MarkupPainter::drawCellText(painter, rect, QString::fromStdString(r.cells[column]), row, column);
    }
}

// A header row shows as one white band from column 1 on, its block title
// running across the columns that follow.
void HistoryGrid::drawHeaderBand(QPainter& painter, int row, int y) {
    // The band spans all body columns from column 1, and only the kTitleColumn text is drawn
    // across it.
    const int left = columnLeft(1);
    const QRect band(left, y, bodyWidth(), rowHeight_);
    painter.fillRect(band.adjusted(0, 0, 0, kGridLineWidth), gridcolors::kGridLine);
    painter.fillRect(band, kHeaderBand);
    const QString title = QString::fromStdString(table_.cell(kTitleColumn, row));
    render::MarkupPainter::drawCellText(painter, band, title, row, kTitleColumn);
}

void HistoryGrid::mouseReleaseEvent(QMouseEvent* event) {
    const auto cell = cellAt(event->position().toPoint());
    // Releases outside any cell are not emitted, but the base class still receives every release.
    if (cell) emit cellReleased(cell->column, cell->row, event->button(), event->globalPosition().toPoint());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void HistoryGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size, so they are recomputed after each resize.
    updateScrollBars();
}

}  // namespace zm::app
