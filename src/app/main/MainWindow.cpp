/*
 * Builds and runs the main window. The constructor creates the menus, widgets, status panes,
 * history, progress and screen, and registers itself and the screen as run-session observers. It
 * then mounts the cooler, limits, settings and archive features before wiring signals and starting
 * up. The worker's reports come back through the hooks set in wireRunHooks, which recalculate the
 * grid, judge the limits and add to the history. recalculateGrid recomputes the corrections for
 * those hooks, the cooler binding and channel selection, and closing saves settings and history
 * before stopping the device session.
 */
#include "app/main/MainWindow.h"

#include <QCloseEvent>
#include <algorithm>
#include <QMessageBox>

#include "app/cooler/CoolerStrip.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/cooler/HeatSinkPanel.h"
#include "app/history/MainHistory.h"
#include "app/main/CoolerBinding.h"
#include "app/main/LimitsBinding.h"
#include "app/main/RunArchive.h"
#include "app/main/SettingsBinding.h"
#include "app/main/DeviceSession.h"
#include "app/main/RunProgress.h"
#include "app/main/RunScreen.h"
#include "app/main/VersionText.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"
#include "app/widgets/TraceChart.h"
#include "corrections/Recalculation.h"
#include "corrections/Results.h"

namespace zm::app {

namespace {

// This is the window height with the heat-sink panel shown; the other mode subtracts the panel
// from it.
constexpr int kWindowHeight = 632;
constexpr int kWindowWidth = 1000;

bool askAreYouSure(QWidget* parent) {
    // Returns true only when Yes is chosen.
    return QMessageBox::question(parent, QStringLiteral("Questions"), QStringLiteral("Are you sure?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

MainWindow::MainWindow(AppContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)), runSession_(context_.numberFormat) {
    setObjectName(QStringLiteral("MainForm"));
    m_ = buildMainFormMenus(this);
    w_ = buildMainFormWidgets(this);
    panes_ = StatusPanes::build(statusBar());
    history_ = std::make_unique<MainHistory>(this, context_.numberFormat, context_.userFolder);
    progress_ = std::make_unique<RunProgress>(panes_.progress, panes_.remaining);
    screen_ = std::make_unique<RunScreen>(w_, panes_, runSession_.presenter(), *progress_);
    runSession_.addObserver(screen_.get());
    runSession_.addObserver(this);
    // The lambda reads the edits and the Resistance Mode item when the session asks for them, not
    // now.
    runSession_.setMeasurementSource(
        [this] { return MeasurementRequest{inputsFromEdits(), m_.resistanceMode->isChecked()}; });
    session_ = std::make_unique<DeviceSession>(context_.backend, context_.numberFormat, runSession_.presenter(),
                                               runSession_.tools(), *context_.clock);
    w_.chart->setNumberFormat(context_.numberFormat);
    // The features are mounted before the archive, whose sources read cooler_ and limits_. Both
    // come before the connects below that use cooler_.
    mountFeatures();
    mountArchive();

    connect(m_.exit, &QAction::triggered, this, &QWidget::close);
    connect(m_.rescanDevice, &QAction::triggered, this, &MainWindow::rescanDevice);
    connect(m_.resistanceMode, &QAction::toggled, cooler_->strip(), &CoolerStrip::showResistanceMode);
    connect(cooler_, &CoolerBinding::modeShown, this, &MainWindow::fitWindowToMode);
    connect(m_.autoAddHistory, &QAction::toggled, this,
            [this](bool on) { runSession_.presenter().setAutoAddHistory(on); });
    connect(w_.measureBtn, &QPushButton::clicked, this, &MainWindow::onMeasureClicked);
    connect(w_.grid, &ChannelGrid::cellPressed, this, &MainWindow::selectChannelAt);
    // Start-up runs last, because it needs every feature and signal in place.
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::mountFeatures() {
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl"));
    w_.toolArea->addWidget(pages_);

    CoolerBinding::Hooks coolerHooks;
    coolerHooks.recalculate = [this] { recalculateGrid(); };
    // These hooks dereference settings_, which is set only at the end of this function, so they
    // must not run before then.
    coolerHooks.autoLoad = [this](const std::string& typeId) { settings_->autoLoad(typeId); };
    coolerHooks.baseFile = [this](const std::string& name) { return settings_->baseFile(name); };
    cooler_ = new CoolerBinding(runSession_, context_.userFolder, context_.numberFormat, w_.stripRow, w_.stripArea,
                                m_.options, std::move(coolerHooks), this);

    limits_ = new LimitsBinding(runSession_, m_.options, w_.controlsSide, w_.grid, context_.numberFormat, this);
    limits_->mountPage(pages_);
    // The Limits tab comes first and Corrections second.
    pages_->addTab(cooler_->correctionsTab(), QStringLiteral("Corrections"));

    // SettingsBinding needs both bindings, so it is built after them.
    settings_ = std::make_unique<SettingsBinding>(context_.userFolder, context_.numberFormat,
                                                  SettingsBinding::Targets{w_, m_, *cooler_, *limits_});
}

void MainWindow::mountArchive() {
    RunArchive::Sources sources;
    sources.identity = [this] {
        ModuleIdentity identity;
        identity.serials = w_.serials->serials();
        const QString batch = w_.batchEdit->text().trimmed();
        // An empty batch leaves the identity's batch unset, while the operator name is kept even
        // when it is empty.
        if (!batch.isEmpty()) identity.batch = batch.toStdString();
        identity.operatorName = w_.operatorEdit->text().trimmed().toStdString();
        return identity;
    };
    sources.setup = [this] {
        return RunSetup{cooler_->strip()->typeText().toStdString(), cooler_->state(), cooler_->inputs(),
                        limits_->limits(), false};
    };
    // A serial is never carried onto the next module by mistake.
    sources.runStored = [this] {
        // This happens only while the Options item is checked, which is the default.
        if (m_.clearSerialsAfterRun->isChecked()) w_.serials->clearSerials();
    };
    archive_ = std::make_unique<RunArchive>(runSession_, context_.userFolder, std::move(sources), panes_.results);
}

void MainWindow::maskChannelsWithoutModule() {
    const ChannelResults& results = runSession_.presenter().results();
    // A run that found no module at all (no instrument reply) says nothing
    // about the channels.
    if (!measuredAnything(results)) return;
    // Channels with a module are unmasked, so a mask never lingers from an earlier run.
    for (int channel = 0; channel < kChannelCount; ++channel)
        w_.serials->setMasked(channel, !results[static_cast<std::size_t>(channel)].present);
}

void MainWindow::startUp() {
    // The hooks go in before anything can start a run.
    wireRunHooks();
    // The stored tool comes back as a code and is applied after the window is fitted.
    const int storedTool = settings_->loadAtStart();
    prepareWindow(storedTool);
    // Channel 0 is the selection at start.
    w_.grid->setSelectedChannel(0);
    scanDevice();
    setWindowTitle(QString::fromLatin1(kMainCaption) + programVersionText());
}

void MainWindow::prepareWindow(int storedTool) {
    fitWindowToMode(runSession_.coolerMode());
    // An unknown tool code falls back to Tool::None.
    limits_->selectStoredTool(toolFromCode(storedTool).value_or(Tool::None));
}

void MainWindow::fitWindowToMode(CoolerMode coolerMode) {
    HeatSinkPanel* heatSink = cooler_->heatSinkPanel();
    const bool heatSinkShown = coolerMode == CoolerMode::SingleStageHeatSink;
    heatSink->setVisible(heatSinkShown);
    // The panel's height as laid out, with the spacing it takes in the
    // column above the grid.
    const int panelHeight = heatSink->sizeHint().height() + std::max(w_.stripArea->spacing(), 0);
    // A negative spacing counts as zero. For example, a panel hint of 100 pixels and a spacing of
    // 4 give 632 − 104 = 528 without the panel.
    const int height = heatSinkShown ? kWindowHeight : kWindowHeight - panelHeight;
    // The window's minimum size must follow the panel at once, or it would
    // hold the window at the height of the other mode.
    centralWidget()->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    resize(kWindowWidth, height);
}

void MainWindow::applyGridUpdate(const GridUpdate& update) {
    screen_->applyGridUpdate(update);
    // Captions are shown only when the update carries them.
    if (update.captions) cooler_->showCaptions(*update.captions);
    w_.grid->update();
}

// What the main window does inside the worker's reports: the corrections
// of the grid, the limits' verdict and the history's automatic addition.
// Everything the run reports reaches the windows through the run session.
void MainWindow::wireRunHooks() {
    RunPresenter& presenter = runSession_.presenter();
    RunHooks hooks;
    // The channel argument is unused. The resistance is referred to the reference temperature at
    // the current ambient, or shown as measured when no referred value results.
    hooks.resistanceText = [this, &presenter](int, double resistance) {
        const auto referred = referenceResistance(resistance, presenter.ambient(), cooler_->inputs().referenceC);
        return formatFixed(referred.value_or(resistance), 4, 3, context_.numberFormat);
    };
    hooks.polarityUpdate = [this, &presenter](int polarity, const WorkerData& worker) {
        // The shared inputs take the run's ambient and current before the recalculation reads
        // them.
        CorrectionInputs& inputs = cooler_->inputs();
        inputs.ambientC = presenter.ambient();
        inputs.currentMa = presenter.inputs().current;
        const RecalculationOptions options{presenter.selectedChannel(), presenter.inputs().polarityCheck};
        applyGridUpdate(polarityUpdate(presenter.results(), polarity, cooler_->state(), inputs, options,
                                       context_.numberFormat));
        // The polarity is noted in the archive after the grid has shown it.
        archive_->notePolarity(polarity, worker);
    };
    hooks.limitsHandOver = [this](IndicatorSender& indicators) {
        RunPresenter& presenter = runSession_.presenter();
        limits::JudgeContext judging;
        judging.ambientC = presenter.ambient();
        judging.referenceC = cooler_->inputs().referenceC;
        // The verdict of the heater belongs to the run: a tool switched
        // after it must not fail every channel for a check never made.
        judging.polarityCheck = presenter.inputs().polarityCheck;
        // The judged values are the corrected ones in force now.
        limits_->handOver(presenter.results(), judging, presenter.runCommand(), indicators,
                          [this] { recalculateGrid(); });
    };
    hooks.addToHistory = [this] { addRunToHistory(); };
    // The hooks move into the presenter and capture this and presenter, so they must not outlive
    // the window.
    presenter.setHooks(std::move(hooks));
}

void MainWindow::addRunToHistory() {
    // The rows carry the corrections in force now: recompute them into the
    // results and keep each channel's K.
    const std::optional<GridUpdate> corrected = recalculateGrid();
    // Nothing is added while a run is in progress or when there are no results.
    if (!corrected) return;
    RunPresenter& presenter = runSession_.presenter();
    HistoryContext context;
    context.coolerType = cooler_->strip()->typeText().toStdString();
    context.ambientCaption = w_.tamLabel->text().toStdString();
    context.referenceTemperature = cooler_->inputs().referenceC;
    context.ambientTemperature = presenter.ambient();
    context.polarityCheck = presenter.inputs().polarityCheck;
    context.resistanceMode = m_.resistanceMode->isChecked();
    // corrected is captured by reference, so the lambda is valid only during the add call below;
    // its rows are indexed by channel.
    context.correct = [&corrected](int channel, ChannelResult&) { return corrected->rows[channel].coefficients.k; };
    context.onCompleteChannel = [this, referenceC = context.referenceTemperature](int channel,
                                                                                 const ChannelResult& result) {
        // Each completed channel is announced with the reference temperature captured at this
        // call.
        runSession_.announceHistoryChannel(channel, result, referenceC);
    };
    history_->session().add(presenter.results(), context);
}

std::optional<GridUpdate> MainWindow::recalculateGrid() {
    RunPresenter& presenter = runSession_.presenter();
    // Both guards return nullopt before any input is touched.
    if (presenter.resultsInProgress() || !presenter.resultsAvailable()) return std::nullopt;
    CorrectionInputs& inputs = cooler_->inputs();
    inputs.ambientC = presenter.ambient();
    // The current comes from the edit here, whereas the polarity hook uses the run's own input
    // current.
    inputs.currentMa = w_.curEdit->value();
    const RecalculationOptions options{presenter.selectedChannel(), presenter.inputs().polarityCheck};
    GridUpdate update =
        fullRecalculation(presenter.results(), cooler_->state(), inputs, options, context_.numberFormat);
    applyGridUpdate(update);
    return update;
}

void MainWindow::scanDevice() {
    // The session hears of a scan even when startScan declines. In that case the pane and the
    // Measure button stay as they were.
    runSession_.deviceScanStarted();
    if (!session_->startScan([this](bool found) { scanFinished(found); })) return;
    panes_.showSearching();
    w_.measureBtn->setEnabled(false);
}

void MainWindow::scanFinished(bool found) {
    // The identity text is read after the scan, before the session is told the outcome.
    panes_.showDevice(found, QString::fromStdString(runSession_.presenter().identityText()), session_->openStatus());
    runSession_.deviceScanFinished(found);
    updateMeasureControls();
}

void MainWindow::rescanDevice() {
    // A rescan is ignored while connected or while a scan is still running.
    if (session_->connected() || session_->scanning()) return;
    scanDevice();
}

MeasurementInputs MainWindow::inputsFromEdits() const {
    // Starting from the presenter's inputs keeps the values of the fields not edited here.
    MeasurementInputs inputs = runSession_.presenter().inputs();
    inputs.current = w_.curEdit->value();
    inputs.measuringTime = w_.measuringTimeEdit->value();
    inputs.timeStep = w_.timeStepEdit->value();
    inputs.polarityCheck = limits_->selector().polarityCheck();
    inputs.polarityCheckPeriod = limits_->selector().polarityCheckPeriod();
    return inputs;
}

// The confirmation is passed as a callback, and the session decides whether to ask.
void MainWindow::onMeasureClicked() { runSession_.pressMeasure([this] { return askAreYouSure(this); }); }

void MainWindow::runStarted() {
    // A mask of 0 clears every pass/fail mark left from the last run.
    w_.grid->setPassFailMask(0);
    w_.grid->clearResults();
    const ToolSettings& tools = runSession_.tools();
    // Only the resistance-only run command counts as resistance mode for the plan.
    const bool resistanceMode = runSession_.runCommand() == RunCommand::ResistanceOnly;
    progress_->start(RunPlan::of(runSession_.presenter().inputs(), resistanceMode, tools.fanActive(),
                                 tools.fanStabilisationSec.load()));
    // The run is under way; the operator hears of a failed save afterwards.
    settings_->reportWriteFailure(settings_->saveMeasurementParameters(),
                                  QStringLiteral("at the start of the measurement"));
}

void MainWindow::measurementRefused(const std::string& why) {
    QMessageBox::warning(this, QStringLiteral("Measure"), QString::fromStdString(why));
}

void MainWindow::updateMeasureControls() {
    w_.measureBtn->setEnabled(session_->connected() && !runSession_.setPointRunActive());
}

void MainWindow::selectChannelAt(int, int row) {
    // Rows 1 to kChannelCount map to channels from 0 upward, so row 1 selects channel 0. Other
    // rows are ignored, and so is the column.
    if (row < 1 || row > kChannelCount) return;
    // A refused selection leaves the grid unchanged.
    if (!runSession_.presenter().selectChannel(row - 1)) return;
    w_.grid->setSelectedChannel(row - 1);
    w_.grid->update();
    // The Corrections tab follows the selected channel's coefficients.
    recalculateGrid();
}

void MainWindow::reportHistorySave(const CloseSaveResult& saved) {
    // Saved and other statuses stay silent.
    if (saved.status != CloseSaveResult::Status::Failed) return;
    QMessageBox::warning(this, QStringLiteral("History"),
                         QStringLiteral("The unsaved history could not be written to %1:\n%2")
                             .arg(QString::fromStdString(saved.path), QString::fromStdString(saved.error)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The other windows close first, so that nothing can be done in them
    // after the saves below.
    emit closing();
    settings_->reportWriteFailure(settings_->saveAtExit(), QStringLiteral("at exit"));
    reportHistorySave(history_->saveOnClose());
    // The worker is stopped (serving its pending calls meanwhile) before
    // its destruction sends the final "st" and closes the device.
    session_->stop();
    // The base handler runs last, after all the saves and the stop.
    QMainWindow::closeEvent(event);
}

}  // namespace zm::app
