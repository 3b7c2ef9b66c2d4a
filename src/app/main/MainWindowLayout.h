#pragma once
// The widgets of the main window as designed: ambient label and channel grid
// (with the serial column beside it) above; below them a locked 50/50 splitter with the trace chart on the left
// and the measurement controls with the Measure button on the right; menus.
// The layout is kept compact: the whole window fits the designed 632 pixels
// of height with the heat-sink panel shown.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zm::app {

class ChannelGrid;
class SerialColumn;
class TraceChart;

struct MainFormMenus {
    QMenu* file = nullptr;
    QMenu* options = nullptr;
    QMenu* history = nullptr;
    QAction* rescanDevice = nullptr;
    QAction* exit = nullptr;
    QAction* resistanceMode = nullptr;
    QAction* autoAddHistory = nullptr;
    QAction* autoSaveHistory = nullptr;
    QAction* calculateStatistics = nullptr;
    QAction* printStatistics = nullptr;
    QAction* clearSerialsAfterRun = nullptr;
    QAction* showHistory = nullptr;
};

struct MainFormWidgets {
    QLabel* tamLabel = nullptr;
    ChannelGrid* grid = nullptr;
    // Beside the grid: the serial of each channel's module.
    SerialColumn* serials = nullptr;
    TraceChart* chart = nullptr;
    QSpinBox* curEdit = nullptr;
    QSpinBox* measuringTimeEdit = nullptr;
    QSpinBox* timeStepEdit = nullptr;
    QPushButton* measureBtn = nullptr;
    // Below the Measure button: the lot and who measures it.
    QLineEdit* batchEdit = nullptr;
    QLineEdit* operatorEdit = nullptr;
    // Right of the ambient label: the cooler type strip.
    QHBoxLayout* stripRow = nullptr;
    // Between that row and the grid: the heat-sink panel.
    QVBoxLayout* stripArea = nullptr;
    // Right of the spin edits inside "Controls": the tool images.
    QVBoxLayout* controlsSide = nullptr;
    // The right pane below the controls, where tabs of other features go.
    QVBoxLayout* toolArea = nullptr;
};

MainFormMenus buildMainFormMenus(QMainWindow* window);
MainFormWidgets buildMainFormWidgets(QMainWindow* window);

}  // namespace zm::app
