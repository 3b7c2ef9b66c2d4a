#pragma once
// The channel grid: 12 columns (channel number, R, dTmax -/+/mean, Z -/+/mean,
// Tconst -/+/mean, Check) by 11 rows (titles, channels 1 to 10). It only
// shows what the main window writes into it; the results live elsewhere.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "render/HeaderCaptions.h"

namespace zm::app {

struct GridCell {
    int column;
    int row;
};

class ChannelGrid : public QWidget {
    Q_OBJECT
public:
    // Decides whether a cell of a failed channel is marked (columns 1, 4, 7,
    // 10 and 11 only): column, channel 0..9 and the cell's text as shown.
    using FailMarking = std::function<bool(int column, int channel, const QString& text)>;

    explicit ChannelGrid(QWidget* parent = nullptr);

    // Channel numbers, titles, row height and column widths from the font.
    void setupGrid();

    QString cellText(int column, int row) const { return cells_[row][column]; }
    void setCellText(int column, int row, const QString& text);
    // Empties columns 1 to 11 of rows 1 to 10, their notes too.
    void clearResults();
    // A note on a result cell, for a figure to be taken with care: a mark
    // in the cell's corner and the note as its tooltip. Empty: none.
    QString cellNote(int column, int row) const { return notes_[row][column]; }
    void setCellNote(int column, int row, const QString& note);
    bool hasNotes() const;

    int selectedChannel() const { return selected_; }
    void setSelectedChannel(int channel);
    bool errorMark(int channel) const { return errorMarks_[channel]; }
    void setErrorMark(int channel, bool on);
    std::uint32_t passFailMask() const { return mask_; }
    void setPassFailMask(std::uint32_t mask);
    void setFailMarking(FailMarking marking) { failMarking_ = std::move(marking); }

    int rowHeight() const { return rowHeight_; }
    int columnWidth(int column) const { return widths_[column]; }
    void setColumnWidth(int column, int width);
    void autosizeColumn(int column);
    QRect cellRect(int column, int row) const;
    std::optional<GridCell> cellAt(QPoint pos) const;
    // Background colour of a cell under the current state.
    QColor cellColor(int column, int row) const;

    QSize sizeHint() const override;

signals:
    void cellPressed(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool failedChannel(int channel) const;
    int totalWidth() const;
    int totalHeight() const;

    std::array<std::array<QString, render::kGridColumns>, render::kGridRows> cells_{};
    std::array<std::array<QString, render::kGridColumns>, render::kGridRows> notes_{};
    std::array<int, render::kGridColumns> widths_{};
    std::array<bool, render::kGridRows - 1> errorMarks_{};
    int rowHeight_ = 20;
    int selected_ = 0;
    std::uint32_t mask_ = 0;
    FailMarking failMarking_;
};

}  // namespace zm::app
