#pragma once
// The "KT8800 State" window: the thermostat's state in status panes, the
// set-point table with each row's colour and progress bar, and the Cancel
// and Report buttons of the set-point run. The panes are a view of the
// thermostat controller's snapshots. It sits to the right of the main
// window; moving either window moves the other along.
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "setpoint/SetPointTable.h"
#include "setpointlink/ThermostatController.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zm::app {

inline constexpr const char* kRunWindowCaption = "KT8800 State";
inline constexpr const char* kLocalModeText = "LOCAL MODE!!!";
inline constexpr const char* kPcModeText = "PC MODE";

// What the panes show of the thermostat.
struct ThermostatPanes {
    QString status;       // "0x" and four hexadecimal digits
    bool localMode = false;
    bool setPointReached = false;
    QString device;       // the identification
    bool deviceOk = false;  // no fault and PC control
    QString error;
    QString setPoint;
    QString temperature;
    QString mode;         // "PID" or "Program", " ", "RUN" or "OFF"
};

// The panes of a snapshot of the thermostat.
ThermostatPanes thermostatPanes(const setpoint::ThermostatSnapshot& snapshot);

// Row colours, a later state over an earlier one.
inline const QColor kSetPointReachedColour(192, 220, 192);
inline const QColor kMeasureStartedColour(0, 128, 0);
inline const QColor kMeasuredColour(0, 255, 0);
inline const QColor kProgressBarColour(166, 202, 240);

// Paints the "Progress" column: a bar for the start distance less the
// distance, of the start distance, with its percentage; nothing while the
// position is 0 or less. The row's start distance and distance are the
// item's roles Qt::UserRole and Qt::UserRole + 1.
class ProgressBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SetPointRunWindow : public QWidget, private setpoint::ThermostatObserver {
    Q_OBJECT
public:
    explicit SetPointRunWindow(QWidget* parent = nullptr);
    ~SetPointRunWindow() override;

    // From now on the panes show the thermostat's snapshots while the
    // window is visible and the link open.
    void watch(std::shared_ptr<setpoint::ThermostatController> thermostat);

    // The window it is placed beside and moves along with.
    void setMainWindow(QWidget* mainWindow);
    // Keeps the main window where it is while set (the run's Cancel).
    void setHoldMainWindow(bool hold) { holdMain_ = hold; }
    bool holdsMainWindow() const { return holdMain_; }

    void showPanes(const ThermostatPanes& panes);
    void showRows(const setpoint::SetPointTable& table);

    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* reportButton() const { return reportButton_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* controlModePane() const { return controlModePane_; }

    // Where the window goes beside the main window.
    void placeBesideMainWindow();

    // The control-mode pane blinks while the thermostat is in local mode;
    // blink() is one step of it, the blinking timer's.
    bool blinking() const { return blinkTimer_.isActive(); }
    void blink();

signals:
    void cancelClicked();
    void reportClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Called on the controller's thread: handed over to the window's.
    void thermostatChanged(const setpoint::ThermostatSnapshot& snapshot) override;

    std::shared_ptr<setpoint::ThermostatController> thermostat_;
    QPointer<QWidget> main_;
    bool holdMain_ = false;
    bool placing_ = false;
    bool localMode_ = false;
    bool blinkOn_ = true;
    QTimer blinkTimer_;

    QLabel* setPointLabel_;
    QLabel* temperatureLabel_;
    QLabel* modeLabel_;
    QLabel* setPointLed_;
    QLabel* devicePane_;
    QLabel* statusPane_;
    QLabel* controlModePane_;
    QLabel* errorPane_;
    QTableWidget* grid_;
    QPushButton* reportButton_;
    QPushButton* cancelButton_;
};

}  // namespace zm::app
