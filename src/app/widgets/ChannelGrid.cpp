/*
 * Paints the channel grid from arrays indexed [row][column]: the shown texts and the notes. It
 * also keeps per-channel error marks and a pass/fail mask with two bits per channel. Cell geometry
 * is computed, not stored: cellRect sums the column widths and grid lines, and cellAt, the
 * tooltips and the mouse handling search those rectangles. setupGrid derives the row height and
 * column widths from the font and runs again on each font change. Setters repaint only when a
 * value changes, and repaint a single cell where they can.
 */
#include "app/widgets/ChannelGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <numeric>

#include "app/widgets/GridColors.h"
#include "render/MarkupPainter.h"

namespace zm::app {

namespace {

constexpr int kGridLineWidth = 1;
// Added after the grid line so autosized text keeps off the cell edge: the widest text at 40 px
// gives a 44 px column.
constexpr int kAutosizeExtra = 3;
constexpr int kCheckColumn = 11;
constexpr int kCheckColumnWidth = 64;
constexpr int kGridHeightExtra = 5;
constexpr double kRowHeightFactor = 1.5;
// The value of a channel's two mask bits that counts as failed; the other values are not marked.
constexpr std::uint32_t kFailedBits = 2;

// A filled triangle in the cell's upper right corner.
void paintNoteMark(QPainter& painter, const QRect& cell) {
    // The corner is a third of the cell height, at least 6 px: a 24 px row gives an 8 px triangle.
    const int size = std::max(6, cell.height() / 3);
    const QPolygon corner({QPoint(cell.right() - size + 1, cell.top()), QPoint(cell.right() + 1, cell.top()),
                           QPoint(cell.right() + 1, cell.top() + size)});
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gridcolors::kNoteMark);
    painter.drawPolygon(corner);
    painter.restore();
}

bool isMarkableColumn(int column) {
    return column == 1 || column == 4 || column == 7 || column == 10 || column == kCheckColumn;
}

}  // namespace

ChannelGrid::ChannelGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Grid"));
    widths_.fill(kCheckColumnWidth);
    setupGrid();
}

void ChannelGrid::setupGrid() {
    rowHeight_ = static_cast<int>(kRowHeightFactor * QFontMetrics(font()).height());
    // Column 0 is sized to the channel numbers before the titles are filled in, because
    // autosizeColumn measures every row of the column.
    for (int row = 1; row < render::kGridRows; ++row) cells_[row][0] = QString::number(row);
    autosizeColumn(0);
    for (int column = 1; column < render::kGridColumns; ++column)
        cells_[0][column] = QString::fromUtf8(render::plainCaptionForColumn(column));
    // Column 11 is not autosized; it keeps its fixed width.
    for (int column = 1; column <= 10; ++column) autosizeColumn(column);
    widths_[kCheckColumn] = kCheckColumnWidth;
    setFixedHeight(totalHeight() + kGridHeightExtra);
    updateGeometry();
    update();
}

void ChannelGrid::setCellText(int column, int row, const QString& text) {
    if (cells_[row][column] == text) return;
    cells_[row][column] = text;
    update(cellRect(column, row));
}

void ChannelGrid::clearResults() {
    for (int row = 1; row < render::kGridRows; ++row)
        for (int column = 1; column < render::kGridColumns; ++column) {
            cells_[row][column].clear();
            notes_[row][column].clear();
        }
    update();
}

void ChannelGrid::setCellNote(int column, int row, const QString& note) {
    if (notes_[row][column] == note) return;
    notes_[row][column] = note;
    update(cellRect(column, row));
}

bool ChannelGrid::hasNotes() const {
    for (const auto& row : notes_)
        for (const QString& note : row)
            if (!note.isEmpty()) return true;
    return false;
}

void ChannelGrid::setSelectedChannel(int channel) {
    // Channels are 0..9; out-of-range values and the current selection are ignored.
    if (channel < 0 || channel >= render::kGridRows - 1 || channel == selected_) return;
    selected_ = channel;
    update();
}

void ChannelGrid::setErrorMark(int channel, bool on) {
    if (errorMarks_[channel] == on) return;
    errorMarks_[channel] = on;
    update();
}

void ChannelGrid::setPassFailMask(std::uint32_t mask) {
    mask_ = mask;
    update();
}

void ChannelGrid::setColumnWidth(int column, int width) {
    widths_[column] = width;
    updateGeometry();
    update();
}

void ChannelGrid::autosizeColumn(int column) {
    const QFontMetrics fm(font());
    int widest = 0;
    for (int row = 0; row < render::kGridRows; ++row) widest = std::max(widest, fm.horizontalAdvance(cells_[row][column]));
    setColumnWidth(column, widest + kGridLineWidth + kAutosizeExtra);
}

QRect ChannelGrid::cellRect(int column, int row) const {
    int left = 0;
    for (int c = 0; c < column; ++c) left += widths_[c] + kGridLineWidth;
    // With a row height of 20, row 2 starts at y 42: each row above adds its height plus one grid
    // line.
    const int top = row * (rowHeight_ + kGridLineWidth);
    return {left, top, widths_[column], rowHeight_};
}

std::optional<GridCell> ChannelGrid::cellAt(QPoint pos) const {
    for (int row = 0; row < render::kGridRows; ++row)
        for (int column = 0; column < render::kGridColumns; ++column)
            if (cellRect(column, row).contains(pos)) return GridCell{column, row};
    return std::nullopt;
}

bool ChannelGrid::failedChannel(int channel) const {
    // Channel 3 reads bits 6 and 7, and only the value 2 counts as failed: with mask 0x80, channel
    // 3 is failed.
    return ((mask_ >> (2 * channel)) & 3u) == kFailedBits;
}

QColor ChannelGrid::cellColor(int column, int row) const {
    // Header cells take the fixed colour, except the selected channel's number: column 0 of row
    // selected_ + 1.
    if (row == 0 || column == 0)
        return (column == 0 && row == selected_ + 1) ? gridcolors::kSelected : gridcolors::kFixed;
    const int channel = row - 1;
    if (errorMarks_[channel]) return gridcolors::kError;
    // A failed channel's markable cell is coloured only when a FailMarking is set and it accepts
    // the cell's shown text.
    if (failedChannel(channel) && isMarkableColumn(column) && failMarking_ &&
        failMarking_(column, channel, cells_[row][column]))
        return gridcolors::kFailedCell;
    // Error marks outrank failure marking; all other cells alternate by odd and even row.
    return (row % 2 == 1) ? gridcolors::kOddRow : gridcolors::kEvenRow;
}

int ChannelGrid::totalWidth() const {
    return std::accumulate(widths_.begin(), widths_.end(), 0) + render::kGridColumns * kGridLineWidth;
}

int ChannelGrid::totalHeight() const { return render::kGridRows * (rowHeight_ + kGridLineWidth); }

QSize ChannelGrid::sizeHint() const { return {totalWidth(), totalHeight() + kGridHeightExtra}; }

void ChannelGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Filling the whole grid with the line colour first leaves the one-pixel gaps between cells
    // showing as grid lines.
    painter.fillRect(QRect(0, 0, totalWidth(), totalHeight()), gridcolors::kGridLine);
    painter.setFont(font());
    for (int row = 0; row < render::kGridRows; ++row) {
        for (int column = 0; column < render::kGridColumns; ++column) {
            const QRect cell = cellRect(column, row);
            if (!cell.intersects(event->rect())) continue;
            painter.fillRect(cell, cellColor(column, row));
            render::MarkupPainter::drawCellText(painter, cell, cells_[row][column], row, column);
            if (!notes_[row][column].isEmpty()) paintNoteMark(painter, cell);
        }
    }
    // A translucent white wash over the whole widget shows the disabled state; changeEvent
    // repaints when that state changes.
    if (!isEnabled()) painter.fillRect(rect(), QColor(255, 255, 255, 60));
}

bool ChannelGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto cell = cellAt(help->pos());
        const QString note = cell ? notes_[cell->row][cell->column] : QString();
        if (note.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), note, this, cellRect(cell->column, cell->row));
        // Returning true consumes every tooltip event, so a cell without a note shows no tooltip
        // at all.
        return true;
    }
    return QWidget::event(event);
}

void ChannelGrid::mousePressEvent(QMouseEvent* event) {
    if (const auto cell = cellAt(event->position().toPoint())) emit cellPressed(cell->column, cell->row);
    QWidget::mousePressEvent(event);
}

void ChannelGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) setupGrid();
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

}  // namespace zm::app
