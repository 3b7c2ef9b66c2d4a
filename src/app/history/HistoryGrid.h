#pragma once
// The history window's grid HGrid: shows a HistoryTable (the store lives
// there, the grid only draws it). Row 0 (titles) and column 0 (numbers)
// stay in place while the rest scrolls; only the visible rows are drawn, so
// a history of any length costs the same to show.
#include <QAbstractScrollArea>
#include <array>
#include <optional>

#include "history/HistoryTable.h"

namespace zm::app {

struct HistoryCell {
    int column;
    int row;
};

class HistoryGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HistoryGrid(const HistoryTable& table, QWidget* parent = nullptr);

    // Takes in a changed table: scroll range, column 0 width, repaint.
    void tableChanged();

    int rowHeight() const { return rowHeight_; }
    int columnWidth(int column) const { return widths_.at(column); }
    // Where a cell is drawn in the viewport (empty when scrolled away).
    QRect cellRect(int column, int row) const;
    std::optional<HistoryCell> cellAt(QPoint viewportPos) const;
    // The background a cell is filled with (mark and header band included).
    QColor cellColor(int column, int row) const;
    // Brings a row into view.
    void scrollToRow(int row);
    // The width that shows every column without scrolling sideways: the
    // columns, the frame and a vertical scroll bar.
    int widthForAllColumns() const;

signals:
    void cellReleased(int column, int row, Qt::MouseButton button, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn(int column);
    void fitToTitle(int column);
    void updateScrollBars();
    int firstBodyRow() const;
    int rowTop(int row) const;  // row 0 or a row from firstBodyRow() on
    int columnLeft(int column) const;
    int fixedWidth() const;
    int bodyWidth() const;
    void drawRow(QPainter& painter, int row, int y, int firstColumn, int lastColumn);
    void drawHeaderBand(QPainter& painter, int row, int y);

    const HistoryTable& table_;
    std::array<int, kHistoryColumns> widths_{};
    int rowHeight_ = 20;
};

}  // namespace zm::app
