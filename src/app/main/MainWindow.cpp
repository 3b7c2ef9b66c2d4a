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
#include "app/main/SettingsBinding.h"
#include "app/main/DeviceSession.h"
#include "app/main/RunProgress.h"
#include "app/main/RunScreen.h"
#include "app/main/VersionText.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/TraceChart.h"
#include "corrections/Recalculation.h"
#include "corrections/Results.h"

namespace zm::app {

namespace {

constexpr int kWindowHeight = 632;
constexpr int kWindowWidth = 1000;

bool askAreYouSure(QWidget* parent) {
    return QMessageBox::question(parent, QStringLiteral("Questions"), QStringLiteral("Are you sure?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

MainWindow::MainWindow(AppContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)), presenter_(context_.numberFormat, tools_) {
    setObjectName(QStringLiteral("MainForm"));
    m_ = buildMainFormMenus(this);
    w_ = buildMainFormWidgets(this);
    panes_ = StatusPanes::build(statusBar());
    history_ = std::make_unique<MainHistory>(this, context_.numberFormat, context_.userFolder);
    progress_ = std::make_unique<RunProgress>(panes_.progress, panes_.remaining);
    screen_ = std::make_unique<RunScreen>(*this, presenter_, *progress_);
    presenter_.addView(screen_.get());
    session_ = std::make_unique<DeviceSession>(context_.backend, context_.numberFormat, presenter_, tools_,
                                               *context_.clock);
    confirmCancel_ = [this] { return askAreYouSure(this); };
    w_.chart->setNumberFormat(context_.numberFormat);
    mountFeatures();

    connect(m_.exit, &QAction::triggered, this, &QWidget::close);
    connect(m_.rescanDevice, &QAction::triggered, this, &MainWindow::rescanDevice);
    connect(m_.resistanceMode, &QAction::toggled, cooler_->strip(), &CoolerStrip::showResistanceMode);
    connect(cooler_, &CoolerBinding::modeShown, this, &MainWindow::fitWindowToMode);
    connect(m_.autoAddHistory, &QAction::toggled, this, [this](bool on) { presenter_.setAutoAddHistory(on); });
    connect(w_.measureBtn, &QPushButton::clicked, this, &MainWindow::onMeasureClicked);
    connect(w_.grid, &ChannelGrid::cellPressed, this, &MainWindow::selectChannelAt);
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::mountFeatures() {
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl"));
    w_.toolArea->addWidget(pages_);

    CoolerBinding::Hooks coolerHooks;
    coolerHooks.recalculate = [this] { recalculateGrid(); };
    coolerHooks.autoLoad = [this](const std::string& typeId) { settings_->autoLoad(typeId); };
    coolerHooks.baseFile = [this](const std::string& name) { return settings_->baseFile(name); };
    cooler_ = new CoolerBinding(correctionState_, correctionInputs_, context_.userFolder, context_.numberFormat,
                                w_.stripRow, w_.stripArea, m_.options, std::move(coolerHooks), this);

    LimitsBinding::Hooks limitsHooks;
    limitsHooks.coolerMode = [this] { return cooler_->coolerMode(); };
    limitsHooks.toolSelected = [this](Tool tool, RunCommand command) { toolSelected(tool, command); };
    limits_ = new LimitsBinding(m_.options, w_.controlsSide, w_.grid, context_.numberFormat,
                                std::move(limitsHooks), this);
    limits_->mountPage(pages_);
    pages_->addTab(cooler_->correctionsTab(), QStringLiteral("Corrections"));

    settings_ = std::make_unique<SettingsBinding>(
        context_.userFolder, context_.numberFormat,
        SettingsBinding::Targets{w_, m_, *cooler_, *limits_, correctionState_});
}

void MainWindow::startUp() {
    wireRunHooks();
    const int storedTool = settings_->loadAtStart();
    prepareWindow(storedTool);
    version_ = programVersionText();
    w_.grid->setSelectedChannel(0);
    scanDevice();
    setWindowTitle(QString::fromLatin1(kMainCaption) + version_);
}

void MainWindow::prepareWindow(int storedTool) {
    fitWindowToMode(cooler_->coolerMode());
    limits_->selectStoredTool(toolFromCode(storedTool).value_or(Tool::None));
}

void MainWindow::fitWindowToMode(CoolerMode coolerMode) {
    HeatSinkPanel* heatSink = cooler_->heatSinkPanel();
    const bool heatSinkShown = coolerMode == CoolerMode::SingleStageHeatSink;
    heatSink->setVisible(heatSinkShown);
    // The panel's height as laid out, with the spacing it takes in the
    // column above the grid.
    const int panelHeight = heatSink->sizeHint().height() + std::max(w_.stripArea->spacing(), 0);
    const int height = heatSinkShown ? kWindowHeight : kWindowHeight - panelHeight;
    // The window's minimum size must follow the panel at once, or it would
    // hold the window at the height of the other mode.
    centralWidget()->layout()->activate();
    layout()->invalidate();
    layout()->activate();
    resize(kWindowWidth, height);
}

void MainWindow::toolSelected(Tool tool, RunCommand runCommand) {
    tools_.activeTool = tool;
    // Without a worker the command would wait for the next device scan; in
    // a run it would replace the worker's own state. The worker switches the
    // output for the tool in force at its next run in both cases.
    if (!session_ || !session_->connected() || presenter_.resultsInProgress() || !presenter_.gridEnabled()) return;
    presenter_.requestAuxiliaryOutput(runCommand == RunCommand::AuxiliaryOn);
}

void MainWindow::applyGridUpdate(const GridUpdate& update) {
    screen_->applyGridUpdate(update);
    if (update.captions) cooler_->showCaptions(*update.captions);
    w_.grid->update();
}

void MainWindow::wireRunHooks() {
    RunHooks hooks;
    hooks.resistanceText = [this](int, double resistance) {
        const auto referred =
            referenceResistance(resistance, presenter_.ambient(), correctionInputs_.referenceC);
        return formatFixed(referred.value_or(resistance), 4, 3, context_.numberFormat);
    };
    hooks.polarityUpdate = [this](int polarity, const WorkerData&) {
        correctionInputs_.ambientC = presenter_.ambient();
        correctionInputs_.currentMa = presenter_.inputs().current;
        const RecalculationOptions options{presenter_.selectedChannel(), presenter_.inputs().polarityCheck};
        applyGridUpdate(polarityUpdate(presenter_.results(), polarity, correctionState_, correctionInputs_, options,
                                       context_.numberFormat));
    };
    hooks.limitsHandOver = [this](IndicatorSender& indicators) {
        limits::JudgeContext judging;
        judging.ambientC = presenter_.ambient();
        judging.referenceC = correctionInputs_.referenceC;
        // The verdict of the heater belongs to the run: a tool switched
        // after it must not fail every channel for a check never made.
        judging.polarityCheck = presenter_.inputs().polarityCheck;
        // The judged values are the corrected ones in force now.
        limits_->handOver(presenter_.results(), judging, presenter_.runCommand(), indicators,
                          [this] { recalculateGrid(); });
    };
    hooks.ambientUpdated = [this](double ambient) { cooler_->setLastAmbient(ambient); };
    hooks.addToHistory = [this] { addRunToHistory(); };
    hooks.setPointRunCompleted = [this] {
        if (thermostat_.measurementEnded) thermostat_.measurementEnded();
    };
    presenter_.setHooks(std::move(hooks));
}

void MainWindow::addRunToHistory() {
    // The rows carry the corrections in force now: recompute them into the
    // results and keep each channel's K.
    const std::optional<GridUpdate> corrected = recalculateGrid();
    if (!corrected) return;
    HistoryContext context;
    context.coolerType = cooler_->strip()->typeText().toStdString();
    context.ambientCaption = w_.tamLabel->text().toStdString();
    context.referenceTemperature = correctionInputs_.referenceC;
    context.ambientTemperature = presenter_.ambient();
    context.polarityCheck = presenter_.inputs().polarityCheck;
    context.resistanceMode = m_.resistanceMode->isChecked();
    context.correct = [&corrected](int channel, ChannelResult&) { return corrected->rows[channel].coefficients.k; };
    context.onCompleteChannel = thermostat_.channelAdded;
    history_->session().add(presenter_.results(), context);
}

std::optional<GridUpdate> MainWindow::recalculateGrid() {
    if (presenter_.resultsInProgress() || !presenter_.resultsAvailable()) return std::nullopt;
    correctionInputs_.ambientC = presenter_.ambient();
    correctionInputs_.currentMa = w_.curEdit->value();
    const RecalculationOptions options{presenter_.selectedChannel(), presenter_.inputs().polarityCheck};
    GridUpdate update = fullRecalculation(presenter_.results(), correctionState_, correctionInputs_, options,
                                          context_.numberFormat);
    applyGridUpdate(update);
    return update;
}

void MainWindow::scanDevice() {
    fanOutputAtScan_ = tools_.fanActive();
    if (!session_->startScan([this](bool found) { scanFinished(found); })) return;
    panes_.showSearching();
    w_.measureBtn->setEnabled(false);
}

void MainWindow::scanFinished(bool found) {
    panes_.showDevice(found, QString::fromStdString(presenter_.identityText()), session_->openStatus());
    w_.measureBtn->setEnabled(found);
    // A tool chosen while the scan ran could not reach the worker yet.
    if (found && tools_.fanActive() != fanOutputAtScan_ && presenter_.gridEnabled() &&
        !presenter_.resultsInProgress())
        presenter_.requestAuxiliaryOutput(tools_.fanActive());
}

void MainWindow::rescanDevice() {
    if (session_->connected() || session_->scanning()) return;
    scanDevice();
}

MeasurementInputs MainWindow::inputsFromEdits() const {
    MeasurementInputs inputs = presenter_.inputs();
    inputs.current = w_.curEdit->value();
    inputs.measuringTime = w_.timeMEdit->value();
    inputs.timeStep = w_.timeStepEdit->value();
    inputs.polarityCheck = limits_->selector().polarityCheck();
    inputs.polarityCheckPeriod = limits_->selector().polarityCheckPeriod();
    return inputs;
}

bool MainWindow::measuringTimeAnalysable() {
    const MinimumMeasuringTime minimum = minimumMeasuringTime(w_.timeStepEdit->value());
    if (w_.timeMEdit->value() >= minimum.seconds) return true;
    QMessageBox::warning(this, QStringLiteral("Measure"),
                         QStringLiteral("The measuring time is too short to analyse: the fit needs at least %1 "
                                        "samples, %2 s at a time step of %3 ms.")
                             .arg(minimum.samples)
                             .arg(minimum.seconds)
                             .arg(w_.timeStepEdit->value()));
    return false;
}

void MainWindow::onMeasureClicked() {
    if (tools_.fanActive() && thermostat_.measurePressed && thermostat_.measurePressed()) return;
    toggleMeasure();
}

void MainWindow::toggleMeasure() {
    if (w_.measureBtn->text() == QString::fromLatin1(RunPresenter::kMeasureCaption)) {
        const bool resistanceMode = m_.resistanceMode->isChecked();
        // Resistance Mode measures no transient, so any time will do.
        if (!resistanceMode && !measuringTimeAnalysable()) return;
        w_.grid->setPassFailMask(0);
        settings_->saveMeasurementParameters();
        presenter_.setInputs(inputsFromEdits());
        // The worker waits the fan's stabilisation time as the Properties
        // command left it.
        tools_.fanStabilisationSec = limits_->selector().timers().fanSec;
        w_.grid->clearResults();
        presenter_.startMeasure(resistanceMode);
        progress_->start(RunPlan::of(presenter_.inputs(), resistanceMode, tools_.fanActive(),
                                     tools_.fanStabilisationSec.load()));
    } else if (confirmCancel_()) {
        presenter_.requestCancel();
    }
    w_.measureBtn->setEnabled(session_->connected() && !(thermostat_.runActive && thermostat_.runActive()));
    w_.grid->setEnabled(w_.measureBtn->text() != QString::fromLatin1(RunPresenter::kCancelCaption));
}

void MainWindow::selectChannelAt(int, int row) {
    if (row < 1 || row > kChannelCount) return;
    if (!presenter_.selectChannel(row - 1)) return;
    w_.grid->setSelectedChannel(row - 1);
    w_.grid->update();
    // The Corrections tab follows the selected channel's coefficients.
    recalculateGrid();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The other windows close first, so that nothing can be done in them
    // after the saves below.
    emit closing();
    settings_->saveAtExit();
    history_->saveOnClose();
    // The worker is stopped (serving its pending calls meanwhile) before
    // its destruction sends the final "st" and closes the device.
    session_->stop();
    QMainWindow::closeEvent(event);
}

}  // namespace zm::app
