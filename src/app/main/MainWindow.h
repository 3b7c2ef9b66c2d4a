#pragma once
// The main window: channel grid, trace chart, measurement parameters and the
// Measure button, menus and status panes. It owns the run session (the run
// state the windows share, which the worker reports into) and the device
// session (the worker).
#include <QMainWindow>
#include <QTabWidget>
#include <memory>
#include <optional>

#include "app/main/AppContext.h"
#include "app/main/MainWindowLayout.h"
#include "app/main/StatusPanes.h"
#include "corrections/CorrectionState.h"
#include "corrections/Recalculation.h"
#include "history/HistorySession.h"
#include "engine/ToolSettings.h"
#include "session/RunPresenter.h"
#include "session/RunSession.h"

namespace zm::app {

class CoolerBinding;
class DeviceSession;
class LimitsBinding;
class MainHistory;
class RunArchive;
class RunProgress;
class RunScreen;
class SettingsBinding;

class MainWindow : public QMainWindow, private RunSessionObserver {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The run state the program's windows share: observe it and act on it
    // (see src/session/README.md).
    RunSession& runSession() { return runSession_; }
    const MainFormMenus& menus() const { return m_; }
    DeviceSession& session() { return *session_; }
    MainHistory& history() { return *history_; }
    CoolerBinding& cooler() { return *cooler_; }
    LimitsBinding& limits() { return *limits_; }
    SettingsBinding& settings() { return *settings_; }
    // Stores each run into the results database of the user folder.
    RunArchive& archive() { return *archive_; }

    // Appends the current results to the history as a block (by hand or
    // from the worker's history hook); nothing while a run is in progress
    // or when there are no results.
    void addRunToHistory();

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
    // A measurement started, from Measure or from a set-point run: the
    // grid and the progress pane start afresh, the parameters are saved.
    void runStarted() override;
    void measurementRefused(const std::string& why) override;
    void setPointRunActiveChanged(bool) override { updateMeasureControls(); }
    // Enter in the serial column passes over channels without a module.
    void runEnded(RunCommand) override { maskChannelsWithoutModule(); }

    void startUp();
    void mountArchive();
    void maskChannelsWithoutModule();
    void scanDevice();
    void scanFinished(bool found);
    // The window's size for the cooler mode: 632 pixels high with the
    // heat-sink panel, less the panel's height without it.
    void fitWindowToMode(CoolerMode coolerMode);
    // Measure is enabled while an instrument is connected and no set-point
    // run is active.
    void updateMeasureControls();
    void wireRunHooks();
    void mountFeatures();
    void prepareWindow(int storedTool);
    // The full recalculation with the corrections in force, shown in the
    // grid; nothing while a run is in progress or without results.
    std::optional<GridUpdate> recalculateGrid();
    void applyGridUpdate(const GridUpdate& update);
    MeasurementInputs inputsFromEdits() const;
    // A history save at close that failed, in a message box.
    void reportHistorySave(const CloseSaveResult& saved);

    AppContext context_;
    MainFormWidgets w_;
    MainFormMenus m_;
    StatusPanes panes_;
    RunSession runSession_;
    std::unique_ptr<MainHistory> history_;
    std::unique_ptr<RunProgress> progress_;
    std::unique_ptr<RunScreen> screen_;
    QTabWidget* pages_ = nullptr;
    CoolerBinding* cooler_ = nullptr;
    LimitsBinding* limits_ = nullptr;
    std::unique_ptr<SettingsBinding> settings_;
    // Before the worker's session: a run's end may still reach it while the
    // worker stops; after the run session it observes.
    std::unique_ptr<RunArchive> archive_;
    // Last: the worker goes first when the window is destroyed.
    std::unique_ptr<DeviceSession> session_;
};

}  // namespace zm::app
