#pragma once
// The thermostat's "Properties" window: the fan's two stabilisation times,
// the thermostat's enable box with the table of set points, and what the
// thermostat reports. A view of the thermostat controller: it shows the
// controller's snapshots, edits the controller's set-point table and asks
// the controller to connect, to poll and to close; the ready state the
// Measure button and the set-point run rely on is the controller's.
// Created at start-up, it lives as long as the program; the main window's
// Properties command shows it modally while the fan is the active tool.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/NumberFormat.h"
#include "setpoint/SetPointTable.h"
#include "setpointlink/ThermostatController.h"
#include "settings/ThermostatSettings.h"
#include "vocabulary/Tool.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zm::app {

class SetPointRunWindow;

inline constexpr const char* kSetPointBoxCaption = "Add Setpoint";
inline constexpr const char* kSetPointBoxPrompt = "Enter value [\xC2\xB0" "C]:";
inline constexpr const char* kPropertiesLocalModeWarning = "KT8800 LOCAL MODE!!!\nPress \"F2\" on device control panel.";

class ThermostatPropertiesWindow : public QDialog, private setpoint::ThermostatObserver {
    Q_OBJECT
public:
    // What the window reaches outside itself.
    struct Environment {
        // The thermostat the window shows and asks; without one the box
        // cannot stay ticked and no set point is kept.
        std::shared_ptr<setpoint::ThermostatController> thermostat;
        NumberFormat numberFormat = NumberFormat::fromCurrentLocale();
        std::string settingsFile;  // "Parameters.ini"; empty: nothing is read or written
        std::function<Tool()> activeTool = [] { return Tool::None; };
        // Told whenever thermostatInUse() may answer otherwise now: the
        // main window's observers follow it.
        std::function<void()> inUseMayHaveChanged = [] {};
        std::function<void()> refreshToolIcons = [] {};
        // The "Add Setpoint" input box: the text entered, nothing on cancel.
        std::function<std::optional<QString>(const QString& initial)> askSetPoint;
        // The local-mode warning on Ok: true for Retry.
        std::function<bool()> askLocalModeRetry;
        // The polling period: one second, shorter for time-scaled simulated
        // instruments.
        int refreshMs = 1000;
    };

    explicit ThermostatPropertiesWindow(QWidget* parent = nullptr);
    ~ThermostatPropertiesWindow() override;

    // The rest of the creation, once the program's windows exist: reads the
    // set points and the enable switch from the settings, connects the
    // thermostat when enabled, and starts the polling timer.
    void start(Environment environment, SetPointRunWindow* runWindow);

    // The fan's two stabilisation times: shown with these values, then as
    // the operator leaves them.
    void showTimes(int fanSeconds, int setPointSeconds);
    int fanSeconds() const;
    int setPointSeconds() const;

    // Asks the controller to connect and returns at once; false when there
    // is no thermostat to ask for. The connection's end arrives later:
    // connected(), or the box unticks itself when no thermostat answered.
    bool connectThermostat();
    // Connecting: the thermostat has been asked for and has not answered yet.
    bool connecting() const { return connecting_; }
    // The controller's ready state.
    bool isReady() const;
    // Box ticked and ready.
    bool thermostatInUse() const;
    bool enabledTicked() const;
    // Unticks the enable box as a click would: the run window closes, the
    // link closes and the thermostat is out of use.
    void uncheckThermostat();

    // The grid follows the controller's table (after the run changed it).
    void showTable();
    // The enable box and the set points as they are to be saved; nothing
    // without a settings file.
    std::optional<settings::ThermostatSettings> settingsToSave() const;

public slots:
    // One round of the controller's polling; the window's timer calls it.
    void onRefreshTick();
    void addSetPoint();
    void editSetPoint();
    void removeSetPoint();
    void clearSetPoints();
    void confirmAndClose();

signals:
    // The enable box was ticked or unticked (also when it unticked itself
    // because no thermostat answered).
    void enabledChanged(bool on);
    // The thermostat the ticked box asked for is connected.
    void connected();

protected:
    void done(int result) override;

private:
    void onEnabledToggled(bool on);
    // Unticked, or no thermostat answered: run window closed, link closed,
    // out of use.
    void switchOff();
    // Called on the controller's thread: handed over to the window's.
    void thermostatChanged(const setpoint::ThermostatSnapshot& snapshot) override;
    void onThermostatChanged(const setpoint::ThermostatSnapshot& snapshot);
    // The connection asked for has ended: shown, or the box unticks itself.
    void finishConnecting(const setpoint::ThermostatSnapshot& snapshot);
    void showThermostat(const setpoint::ThermostatSnapshot& snapshot);
    void setLinkLabelsVisible(bool visible);
    void saveSettings();
    void reportStoredProblems(const settings::ThermostatSettings& stored);
    // False (after telling the operator) for a set point outside the work
    // range the connected thermostat reported.
    bool insideWorkRange(double celsius);
    std::optional<QString> promptSetPoint(const QString& initial);
    // The controller's set points; null without a thermostat.
    setpoint::SetPointTable* table() const;

    Environment env_;
    SetPointRunWindow* runWindow_ = nullptr;
    std::shared_ptr<setpoint::ThermostatController> thermostat_;
    bool connecting_ = false;
    bool askedOnce_ = false;  // the thermostat was asked for since the start
    QTimer timer_;
    bool started_ = false;

    QSpinBox* setPointSecondsBox_;
    QSpinBox* fanSecondsBox_;
    QGroupBox* enableBox_;
    QTableWidget* grid_;
    QPushButton* addButton_;
    QPushButton* editButton_;
    QPushButton* removeButton_;
    QPushButton* clearButton_;
    QLabel* led_;
    QLabel* deviceLabel_;
    QLabel* workRangeLabel_;
    QLabel* temperatureLabel_;
    QLabel* statusLabel_;
    QLabel* controlModeLabel_;
    QLabel* errorLabel_;
    QPushButton* okButton_;
};

}  // namespace zm::app
