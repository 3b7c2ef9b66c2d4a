#include "app/thermostat/ThermostatBinding.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "app/cooler/CoolerStrip.h"
#include "app/main/CoolerBinding.h"
#include "app/main/LimitsBinding.h"
#include "app/main/MainWindow.h"
#include "app/main/SettingsBinding.h"
#include "app/report/ReportWindow.h"
#include "app/thermostat/SetPointRunWindow.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"
#include "app/tools/ToolController.h"
#include "render/ReportPage.h"
#include "setpointlink/ControllerThermostat.h"
#include "setpointlink/ResultFigures.h"
#include "setpointlink/SessionMeasurement.h"
#include "setpoint/SetPointRun.h"
#include "setpoint/WorkRange.h"
#include "settings/SettingsKeys.h"
#include "settings/UserFolder.h"
#include "thermostat/StatusBits.h"
#include "thermostat/ThermostatLink.h"
#include "vocabulary/Tool.h"

namespace zm::app {

ThermostatBinding::ThermostatBinding(MainWindow& mainWindow, ThermostatPropertiesWindow& properties,
                                     SetPointRunWindow& runWindow, const ThermostatOptions& options)
    : QObject(&mainWindow),
      main_(mainWindow),
      session_(mainWindow.runSession()),
      properties_(&properties),
      runWindow_(&runWindow),
      options_(options),
      controller_(std::make_shared<setpoint::ThermostatController>(*options.backend, options.numberFormat,
                                                                   *options.clock, options.timeScale)),
      thermostat_(std::make_unique<setpoint::ControllerThermostat>(*controller_)),
      measurement_(std::make_unique<setpoint::SessionMeasurement>(session_)),
      run_(std::make_unique<setpoint::SetPointRun>(controller_->table(), *thermostat_, *measurement_, *options.clock)) {
    run_->setObserver(this);
    // The settle time is the tool properties' own: the run asks for it as
    // it starts.
    run_->setSettleSecondsSource(
        [&selector = mainWindow.limits().selector()] { return selector.timers().setpointSec; });
    session_.addObserver(this);
    session_.setSetPointRunStart(this);
    runWindow.setMainWindow(&mainWindow);
    runWindow.watch(controller_);
    connect(&runWindow, &SetPointRunWindow::cancelClicked, this, &ThermostatBinding::cancelRun);
    connect(&runWindow, &SetPointRunWindow::reportClicked, this, &ThermostatBinding::showReport);
    tick_.setInterval(thermostatRefreshMs(options_.timeScale));
    connect(&tick_, &QTimer::timeout, this, &ThermostatBinding::onTick);
    tick_.start();
    cancelHold_.setSingleShot(true);
    cancelHold_.setInterval(kCancelHoldMs);
    connect(&cancelHold_, &QTimer::timeout, this, [this] {
        if (runWindow_) runWindow_->setHoldMainWindow(false);
        updateButtons();
    });
}

ThermostatBinding::~ThermostatBinding() {
    // The main window's run session is gone by now (this object is one of
    // the window's children): nothing here may reach it.
    run_->setObserver(nullptr);
}

void ThermostatBinding::setQuestions(std::function<bool(const QString&)> confirm,
                                     std::function<bool()> localModeRetry) {
    confirm_ = std::move(confirm);
    localModeRetry_ = std::move(localModeRetry);
}

int thermostatRefreshMs(double timeScale) {
    const double scale = timeScale > 0 ? timeScale : 1.0;
    return std::clamp(static_cast<int>(1000.0 / scale), 20, 1000);
}

bool ThermostatBinding::startFromMeasure() {
    if (!properties_) return false;
    const setpoint::MeasurePress press = setpoint::decideMeasurePress(
        properties_->thermostatInUse(), run_->active(), properties_->isReady(), properties_->isVisible());
    switch (press) {
        case setpoint::MeasurePress::Measure: return false;
        case setpoint::MeasurePress::StartRun: startRun(); break;
        case setpoint::MeasurePress::StartRunUnlessLocalMode: {
            const auto localMode = [this] { return controller_->snapshot().localMode; };
            if (localMode()) {
                const auto ask = [this] {
                    if (localModeRetry_) return localModeRetry_();
                    return QMessageBox::warning(&main_, QString::fromLatin1(kThermostatBoxCaption),
                                                QString::fromLatin1(kMeasureLocalModeWarning),
                                                QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
                };
                while (ask() && localMode()) {
                }
            }
            if (!localMode()) startRun();
            break;
        }
    }
    updateButtons();
    return true;
}

// The set points of the table outside the work range the thermostat
// reported, as the text that refuses the run; empty when all are inside or
// the range is not known.
QString ThermostatBinding::setPointsOutsideWorkRange() const {
    const setpoint::ThermostatSnapshot now = controller_->snapshot();
    if (!now.workRangeKnown) return {};
    const setpoint::WorkRange range{now.workRangeLow, now.workRangeHigh};
    const std::vector<double> outside = setpoint::outsideWorkRange(controller_->table().setPoints(), range);
    if (outside.empty()) return {};
    QStringList values;
    for (const double v : outside) values << QString::number(v, 'f', 2);
    return QStringLiteral("Setpoints outside the thermostat's work range: ") + values.join(QStringLiteral(", ")) +
           QString::fromUtf8(" \xC2\xB0" "C.\nWork range between %1 and %2 \xC2\xB0" "C. No setpoint was sent.")
               .arg(QString::number(range.low, 'f', 2), QString::number(range.high, 'f', 2));
}

void ThermostatBinding::tell(const QString& text) {
    if (notice_) notice_(text);
    else QMessageBox::warning(&main_, QString::fromLatin1(kThermostatBoxCaption), text);
}

void ThermostatBinding::startRun() {
    // Set points loaded from the settings were never checked against the
    // thermostat: none outside its range is sent.
    if (const QString refusal = setPointsOutsideWorkRange(); !refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    run_->startRun();
    runStateChanged();
}

void ThermostatBinding::onTick() {
    run_->onTick();
    if (runWindow_ && runWindow_->isVisible()) runWindow_->showRows(run_->table());
}

// Cancel: the run ends at once; the thermostat stops regulating. For two
// seconds Cancel stays disabled and the main window stays where it is: a
// timer ends that time, so no event is handled inside this call and neither
// Cancel nor Measure can run again while it lasts.
void ThermostatBinding::cancelRun() {
    if (cancelHold_.isActive()) return;
    if (runWindow_) runWindow_->setHoldMainWindow(true);
    cancelHold_.start();
    run_->cancel();
    updateButtons();
}

void ThermostatBinding::showReport() {
    if (run_->results().rows().empty()) return;
    render::ReportPage page;
    page.date = render::reportDateText();
    page.coolerType = main_.cooler().strip()->typeText().toStdString();
    page.data = setpoint::reportData(run_->results());
    if (!report_) report_ = new ReportWindow(&main_);
    report_->setReport(page, run_->results());
    report_->show();
    report_->raise();
}

void ThermostatBinding::updateButtons() {
    if (!runWindow_) return;
    runWindow_->cancelButton()->setEnabled(!cancelHold_.isActive() && run_->cancelAvailable());
    runWindow_->reportButton()->setEnabled(run_->reportAvailable());
}

void ThermostatBinding::rowsChanged() {
    if (runWindow_) runWindow_->showRows(run_->table());
    if (properties_) properties_->showTable();
}

// The main window keeps Measure disabled while the session says a set-point
// run is active.
void ThermostatBinding::runStateChanged() {
    session_.setSetPointRunActive(run_->active());
    updateButtons();
}

void ThermostatBinding::resultsChanged() { updateButtons(); }

bool ThermostatBinding::confirm(std::string_view question) {
    if (cancelConfirmed_) return true;
    const QString text = QString::fromUtf8(question.data(), static_cast<qsizetype>(question.size()));
    if (confirm_) return confirm_(text);
    return QMessageBox::question(&main_, QStringLiteral("Questions"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// A fault stops the run and the thermostat; the operator is told once the
// run's own call has returned, so no box opens inside it.
void ThermostatBinding::runEvent(const setpoint::RunEvent& event) {
    // The results database keeps each measurement's set point.
    if (event.kind == setpoint::RunEventKind::MeasurementStarted) session_.announceSetPointMeasurement(event.setPoint);
    if (event.kind != setpoint::RunEventKind::ThermostatFault) return;
    const QString text = QStringLiteral("The thermostat reports ") + QString::fromStdString(faultDescription(event.statusWord)) +
                         QStringLiteral(".\nThe set-point run was stopped and the thermostat switched off.");
    QTimer::singleShot(0, this, [this, text] { tell(text); });
}

// Cancel Measure confirmed elsewhere while the run was active: the run ends
// as by its own Cancel, without asking again.
void ThermostatBinding::setPointRunCancelled() {
    if (!run_->active()) return;
    const QScopedValueRollback confirmed(cancelConfirmed_, true);
    cancelRun();
}

void ThermostatBinding::channelAddedToHistory(int channel, const ChannelResult& result, double referenceC) {
    if (!session_.thermostatInUse()) return;
    // The history hands over only channels measured in both polarities.
    if (const auto figures = setpoint::channelFigures(channel, result))
        run_->addResults(referenceC, std::span(&*figures, 1));
}

ThermostatBinding* mountThermostat(MainWindow& mainWindow, ThermostatPropertiesWindow& properties,
                                   SetPointRunWindow& runWindow, const ThermostatOptions& options) {
    if (!options.backend) return nullptr;
    auto* binding = new ThermostatBinding(mainWindow, properties, runWindow, options);
    QPointer<ThermostatPropertiesWindow> props(&properties);
    QPointer<SetPointRunWindow> run(&runWindow);
    RunSession* session = &mainWindow.runSession();

    // Set points below freezing are measured at their own temperature.
    mainWindow.cooler().strip()->refTEdit()->setMinimum(-30.0);

    ToolController& tools = mainWindow.limits().tools();
    tools.attachThermostat(
        [props] { return props && props->thermostatInUse(); }, [run] { return run && run->isVisible(); },
        [props](int fanSec, int setpointSec) -> std::pair<double, double> {
            if (!props) return {static_cast<double>(fanSec), static_cast<double>(setpointSec)};
            props->showTimes(fanSec, setpointSec);
            props->exec();
            return {static_cast<double>(props->fanSeconds()), static_cast<double>(props->setPointSeconds())};
        });
    // The tool left the fan while the run window was open: out of use, box
    // cleared, closed as by its Ok, run window closed.
    QObject::connect(&tools, &ToolController::thermostatTakenOutOfUse, binding, [props, run] {
        if (!props) return;
        props->uncheckThermostat();
        props->confirmAndClose();
        if (run) run->close();
    });

    ThermostatPropertiesWindow::Environment env;
    env.thermostat = binding->thermostat();
    env.numberFormat = options.numberFormat;
    // The settings file as the main window names it.
    if (!options.userFolder.empty())
        env.settingsFile = settings::resolveUserFile(options.userFolder, settings::kSettingsFileName).path;
    env.activeTool = [session] { return session->activeTool(); };
    // The session asks the window whenever it needs to know; the window
    // says when the answer may have changed, for the session's observers.
    session->setThermostatInUseSource([props] { return props && props->thermostatInUse(); });
    env.inUseMayHaveChanged = [session] { session->thermostatInUseMayHaveChanged(); };
    env.refreshToolIcons = [&tools] { tools.updateToolImages(); };
    env.refreshMs = thermostatRefreshMs(options.timeScale);
    properties.start(std::move(env), &runWindow);
    // The program ends: the link closes on the controller's thread, so a
    // thermostat that no longer answers holds nothing up.
    QObject::connect(&mainWindow, &MainWindow::closing, binding,
                     [thermostat = binding->thermostat()] { thermostat->disconnect(); });
    // The exit save writes the thermostat's keys beside the active tool.
    mainWindow.settings().setThermostatSource(
        [props]() -> std::optional<settings::ThermostatSettings> {
            return props ? props->settingsToSave() : std::nullopt;
        });
    return binding;
}

}  // namespace zm::app
