#pragma once
// Ties the thermostat windows to the run session and to the thermostat
// controller, which it creates and both windows show: Measure with the fan tool
// starts a set-point run (the binding is the session's SetPointRunStart),
// the run measures through the session as Measure does, the history's
// complete channels become its results, and the run window's Cancel and Report buttons act on
// it. Owns the run itself; the session hears whether the thermostat is in
// use and whether a run is active.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "session/RunSession.h"
#include "setpoint/RunInterfaces.h"

namespace zm::device {
class Backend;
}
namespace zm::setpoint {
class SetPointRun;
class ControllerThermostat;
class SessionMeasurement;
class ThermostatController;
}

namespace zm::app {

class MainWindow;
class ReportWindow;
class SetPointRunWindow;
class ThermostatPropertiesWindow;

inline constexpr const char* kThermostatBoxCaption = "KT8800 Thermostat!";
inline constexpr const char* kMeasureLocalModeWarning = "LOCAL MODE!\nPress \"F2\" on device control panel.";
// How long Cancel keeps the main window in place and itself disabled.
inline constexpr int kCancelHoldMs = 2000;

struct ThermostatOptions {
    device::Backend* backend = nullptr;
    Clock* clock = &Clock::system();
    NumberFormat numberFormat = NumberFormat::fromCurrentLocale();
    std::string userFolder;  // empty: the settings are neither read nor written
    // Simulated instruments run this many times faster: so do the refresh
    // and the run's seconds.
    double timeScale = 1.0;
};

// The period of the thermostat's refresh and of the set-point run's tick:
// one second, shorter by the time scale (not below 20 ms); a scale that is
// not positive counts as 1.
int thermostatRefreshMs(double timeScale);

class ThermostatBinding : public QObject,
                          private setpoint::RunObserver,
                          private RunSessionObserver,
                          private SetPointRunStart {
    Q_OBJECT
public:
    ThermostatBinding(MainWindow& mainWindow, ThermostatPropertiesWindow& properties, SetPointRunWindow& runWindow,
                      const ThermostatOptions& options);
    ~ThermostatBinding() override;

    setpoint::SetPointRun& run() { return *run_; }
    // The thermostat both windows show; the run's set points are its table.
    const std::shared_ptr<setpoint::ThermostatController>& thermostat() const { return controller_; }
    // The questions asked: "Are you sure?" and the local-mode box of
    // Measure (true for Yes and Retry). Replaceable for tests.
    void setQuestions(std::function<bool(const QString& question)> confirm, std::function<bool()> localModeRetry);
    // Why the run stopped by itself (a thermostat fault) or did not start
    // (set points outside the work range): a message box "KT8800
    // Thermostat!" with the text. Replaceable for tests.
    void setNotice(std::function<void(const QString& text)> notice) { notice_ = std::move(notice); }
    // The report window, once Report was pressed.
    ReportWindow* reportWindow() const { return report_; }

    void cancelRun();
    void showReport();

private:
    void startRun();
    QString setPointsOutsideWorkRange() const;
    void tell(const QString& text);
    void onTick();
    void updateButtons();

    // RunObserver
    void rowsChanged() override;
    void runStateChanged() override;
    void resultsChanged() override;
    bool confirm(std::string_view question) override;
    void runEvent(const setpoint::RunEvent& event) override;
    // RunSessionObserver
    void setPointRunCancelled() override;
    void channelAddedToHistory(int channel, const ChannelResult& result, double referenceC) override;
    // SetPointRunStart: Measure pressed with the fan tool. True when the
    // thermostat took the press (a run started, or the local-mode box was
    // answered).
    bool startFromMeasure() override;

    MainWindow& main_;
    RunSession& session_;
    QPointer<ThermostatPropertiesWindow> properties_;
    QPointer<SetPointRunWindow> runWindow_;
    ThermostatOptions options_;
    std::shared_ptr<setpoint::ThermostatController> controller_;
    std::unique_ptr<setpoint::ControllerThermostat> thermostat_;
    std::unique_ptr<setpoint::SessionMeasurement> measurement_;
    std::unique_ptr<setpoint::SetPointRun> run_;
    std::function<bool(const QString&)> confirm_;
    std::function<bool()> localModeRetry_;
    std::function<void(const QString&)> notice_;
    QTimer tick_;
    QTimer cancelHold_;
    ReportWindow* report_ = nullptr;  // a child of the main window
    // The operator confirmed a cancel already: the run asks no more.
    bool cancelConfirmed_ = false;
};

// Mounts the thermostat on the program's windows: the properties window
// reads its settings and connects, the run window is placed beside the main
// window, and the tools' fan properties edit the thermostat's times. Null
// without a backend (no thermostat can be there).
ThermostatBinding* mountThermostat(MainWindow& mainWindow, ThermostatPropertiesWindow& properties,
                                   SetPointRunWindow& runWindow, const ThermostatOptions& options);

}  // namespace zm::app
