#pragma once
// The "KT8800 State" window: the thermostat's state in status panes, the
// set-point table with each row's colour and progress bar, and the Cancel
// and Report buttons of the set-point run. It sits to the right of the main
// window; moving either window moves the other along.
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include "setpoint/SetPointTable.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zm::app {

inline constexpr const char* kRunWindowCaption = "KT8800 State";
inline constexpr const char* kLocalModeText = "LOCAL MODE!!!";
inline constexpr const char* kPcModeText = "PC MODE";

// What the refresh of the properties window shows here.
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

// Row colours, a later state over an earlier one.
inline const QColor kSetPointReachedColour(192, 220, 192);
inline const QColor kMeasureStartedColour(0, 128, 0);
inline const QColor kMeasuredColour(0, 255, 0);
inline const QColor kProgressBarColour(166, 202, 240);

// Paints the `Progress` column: a bar for Scale - Progress of Scale with
// its percentage, nothing while the position is 0 or less. The row's
// Scale and Progress are the item's roles Qt::UserRole and Qt::UserRole + 1.
class ProgressBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SetPointRunWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetPointRunWindow(QWidget* parent = nullptr);

    // The window it is placed beside and moves along with.
    void setMainWindow(QWidget* mainWindow);
    // Keeps the main window where it is while set (the run's Cancel).
    void setHoldMainWindow(bool hold) { holdMain_ = hold; }

    void showPanes(const ThermostatPanes& panes);
    void showRows(const setpoint::SetPointTable& table);

    QPushButton* cancelButton() const { return btStop_; }
    QPushButton* reportButton() const { return btReport_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* controlModePane() const { return pnlPult_; }

    // Where the window goes beside the main window.
    void placeBesideMainWindow();

signals:
    void cancelClicked();
    void reportClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void blink();

    QPointer<QWidget> main_;
    bool holdMain_ = false;
    bool placing_ = false;
    bool localMode_ = false;
    bool blinkOn_ = true;
    QTimer blinkTimer_;

    QLabel* lbSetPoint_;
    QLabel* lbTemperature_;
    QLabel* lbMode_;
    QLabel* ledSetPoint_;
    QLabel* pnlDeviceInfo_;
    QLabel* pnlStatus_;
    QLabel* pnlPult_;
    QLabel* pnlError_;
    QTableWidget* grid_;
    QPushButton* btReport_;
    QPushButton* btStop_;
};

}  // namespace zm::app
