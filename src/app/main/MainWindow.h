#pragma once
#include <optional>
// The main window: channel grid, trace chart, measurement parameters and the
// Measure button, menus and status panes. It owns the run presenter (the
// state the worker reports into) and the device session (the worker).
#include <QMainWindow>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "app/main/AppContext.h"
#include "app/main/MainWindowLayout.h"
#include "app/main/StatusPanes.h"
#include "corrections/CorrectionState.h"
#include "corrections/Recalculation.h"
#include "session/RunPresenter.h"
#include "engine/ToolSettings.h"

namespace zm::app {

class CoolerBinding;
class DeviceSession;
class LimitsBinding;
class MainHistory;
class RunProgress;
class RunScreen;
class SettingsBinding;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    const MainFormWidgets& widgets() const { return w_; }
    const MainFormMenus& menus() const { return m_; }
    StatusPanes& panes() { return panes_; }
    const QString& versionText() const { return version_; }
    RunPresenter& presenter() { return presenter_; }
    ToolSettings& tools() { return tools_; }
    DeviceSession& session() { return *session_; }
    RunProgress& progress() { return *progress_; }
    MainHistory& history() { return *history_; }
    CorrectionState& correctionState() { return correctionState_; }
    CorrectionInputs& correctionInputs() { return correctionInputs_; }
    CoolerBinding& cooler() { return *cooler_; }
    LimitsBinding& limits() { return *limits_; }
    SettingsBinding& settings() { return *settings_; }
    QTabWidget* pageControl() const { return pages_; }

    // The "Are you sure?" question of Cancel Measure; replaceable for tests.
    void setCancelConfirmation(std::function<bool()> confirm) { confirmCancel_ = std::move(confirm); }
    // The full recalculation with the corrections in force, shown in the
    // grid; nothing while a run is in progress or without results.
    std::optional<GridUpdate> recalculateGrid();
    // Appends the current results to the history as a block (by hand or
    // from the worker's history hook); nothing while a run is in progress
    // or when there are no results.
    void addRunToHistory();
    // The thermostat's set-point run: Measure with the fan tool, the end of
    // each measurement and the history's complete channels reach it.
    struct ThermostatHooks {
        std::function<bool()> measurePressed;  // true: the press is taken
        std::function<bool()> runActive;       // Measure stays disabled
        std::function<void()> measurementEnded;
        std::function<void(int channel, const ChannelResult& result)> channelAdded;
    };
    void setThermostatHooks(ThermostatHooks hooks) { thermostat_ = std::move(hooks); }
    // The Measure / Cancel Measure toggle: the ordinary Measure action.
    void toggleMeasure();

signals:
    // The window is closing: the program's other windows close with it.
    void closing();

public slots:
    void rescanDevice();
    void onMeasureClicked();
    void selectChannelAt(int column, int row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void scanDevice();
    void scanFinished(bool found);
    // The window's size for the cooler mode: 632 pixels high with the
    // heat-sink panel, less the panel's height without it.
    void fitWindowToMode(CoolerMode coolerMode);
    // A measuring time too short for the analysis is refused with a message.
    bool measuringTimeAnalysable();
    void wireRunHooks();
    void mountFeatures();
    void prepareWindow(int storedTool);
    void toolSelected(Tool tool, RunCommand runCommand);
    void applyGridUpdate(const GridUpdate& update);
    MeasurementInputs inputsFromEdits() const;

    AppContext context_;
    MainFormWidgets w_;
    MainFormMenus m_;
    StatusPanes panes_;
    QString version_;
    ToolSettings tools_;
    RunPresenter presenter_;
    CorrectionState correctionState_;
    CorrectionInputs correctionInputs_;
    std::function<bool()> confirmCancel_;
    ThermostatHooks thermostat_;
    // The fan output the scan's start-up exchange set, to put right a tool
    // chosen while the scan ran.
    bool fanOutputAtScan_ = false;
    std::unique_ptr<MainHistory> history_;
    std::unique_ptr<RunProgress> progress_;
    std::unique_ptr<RunScreen> screen_;
    QTabWidget* pages_ = nullptr;
    CoolerBinding* cooler_ = nullptr;
    LimitsBinding* limits_ = nullptr;
    std::unique_ptr<SettingsBinding> settings_;
    // Last: the worker goes first when the window is destroyed.
    std::unique_ptr<DeviceSession> session_;
};

}  // namespace zm::app
