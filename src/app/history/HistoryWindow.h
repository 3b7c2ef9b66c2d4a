#pragma once
// The history window: the history table in HGrid, marking rows by clicks,
// "Delete" from the popup menu, the statistics grid below and "Save to
// csv". Created hidden; the main window's history menu shows it.
#include <QWidget>
#include <array>

#include "history/HistorySelection.h"

class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zm::app {

class HistoryGrid;
class MainHistory;

inline constexpr const char* kHistoryCaption = "History";
inline constexpr const char* kSaveToCsvCaption = "Save to csv";
inline constexpr const char* kDeleteCaption = "Delete";

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(MainHistory& history, QWidget* parent = nullptr);

    HistoryGrid* grid() const { return HGrid_; }
    QTableWidget* statisticGrid() const { return StatisticGrid_; }
    QMenu* popupMenu() const { return popup_; }
    QPushButton* saveToCsvButton() const { return saveToCsv_; }
    int popupRow() const { return popupRow_; }

public slots:
    // The table changed elsewhere (an addition, New, Load): redraw it.
    void refresh();
    void recalculateStatistics();
    void historyGridReleased(int column, int row, Qt::MouseButton button, QPoint globalPos);
    void deleteMarkedRows();
    void saveToCsv();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildStatisticGrid(QWidget* panel);
    void layoutStatisticGrid();
    void refreshIfChanged();
    void showError(const QString& message);

    MainHistory& history_;
    HistoryGrid* HGrid_ = nullptr;
    QTableWidget* StatisticGrid_ = nullptr;
    QPushButton* saveToCsv_ = nullptr;
    QMenu* popup_ = nullptr;
    QTimer* watch_ = nullptr;
    int popupRow_ = -1;
    // What the grid last showed: rows, counter and saved flag.
    std::array<int, 3> shown_{};
};

}  // namespace zm::app
