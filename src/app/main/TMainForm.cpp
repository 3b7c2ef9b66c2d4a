/*
 * The main window controller builds the window's parts and sends data between the run presenter,
 * the bindings and the grid. The constructor makes the menus, widgets, status panes, history,
 * progress and device session, and then mounts the cooler, limits and settings bindings.
 * `FormCreate` then wires the presenter's run hooks, loads the stored settings, sizes the window
 * and scans for the device. During a run the hooks feed polarity updates and limit checks into
 * `applyGridUpdate`. Outside a run, `recalculateGrid` redoes the corrections from the current
 * inputs. Closing saves the settings and history before the device session stops.
 */
#include "app/main/TMainForm.h"

#include <QCloseEvent>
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

// `mountFeatures` must run before `FormCreate`, because the settings load at start-up writes into
// the bindings it creates.
TMainForm::TMainForm(AppContext context, QWidget* parent)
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
    connect(m_.rescanDevice, &QAction::triggered, this, &TMainForm::Devices1Click);
    connect(m_.autoAddHistory, &QAction::toggled, this, [this](bool on) { presenter_.setAutoAddHistory(on); });
    connect(w_.measureBtn, &QPushButton::clicked, this, &TMainForm::MeasureBtnClick);
    connect(w_.grid, &ChannelGrid::cellPressed, this, &TMainForm::GridMouseDown);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::mountFeatures() {
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl"));
    w_.toolArea->addWidget(pages_);

    // The cooler hooks reach `settings_` through `this` when they are called. `settings_` is
    // created at the end of this method, so no hook may be called before then.
    CoolerBinding::Hooks coolerHooks;
    coolerHooks.recalculate = [this] { recalculateGrid(); };
    coolerHooks.autoLoad = [this](const std::string& typeId) { settings_->autoLoad(typeId); };
    coolerHooks.baseFile = [this](const std::string& name) { return settings_->baseFile(name); };
    cooler_ = new CoolerBinding(correctionState_, correctionInputs_, context_.userFolder, context_.numberFormat,
                                w_.stripArea, m_.options, std::move(coolerHooks), this);

    LimitsBinding::Hooks limitsHooks;
    limitsHooks.coolerMode = [this] { return cooler_->coolerMode(); };
    limitsHooks.toolSelected = [this](limits::Tool tool, int command) {
        toolSelected(static_cast<int>(tool), command);
    };
    limits_ = new LimitsBinding(m_.options, w_.controlsSide, w_.grid, context_.numberFormat,
                                std::move(limitsHooks), this);
    limits_->mountPage(pages_);
    pages_->addTab(cooler_->correctionsTab(), QStringLiteral("Corrections"));

    // Created last because its targets are references to the cooler and limits bindings made
    // above.
    settings_ = std::make_unique<SettingsBinding>(
        context_.userFolder, context_.numberFormat,
        SettingsBinding::Targets{w_, m_, *cooler_, *limits_, correctionState_});
}

void TMainForm::FormCreate() {
    wireRunHooks();
    const int storedTool = settings_->loadAtStart();
    prepareWindow(storedTool);
    version_ = programVersionText();
    w_.grid->setSelectedChannel(0);
    scanDevice();
    setWindowTitle(QString::fromLatin1(kMainCaption) + version_);
}

void TMainForm::prepareWindow(int storedTool) {
    HeatSinkPanel* heatSink = cooler_->heatSinkPanel();
    // The heat-sink panel is shown only in single-stage heat-sink mode. Otherwise the window is
    // made shorter by that panel's preferred height.
    const bool heatSinkShown = cooler_->coolerMode() == static_cast<int>(CoolerMode::SingleStageHeatSink);
    resize(kWindowWidth, heatSinkShown ? kWindowHeight : kWindowHeight - heatSink->sizeHint().height());
    heatSink->setVisible(heatSinkShown);
    // A stored tool outside 0 to `Fan` is read as no tool. For example, -1 from a missing key
    // selects `Tool::None`.
    const bool known = storedTool >= 0 && storedTool <= static_cast<int>(limits::Tool::Fan);
    limits_->selectStoredTool(known ? static_cast<limits::Tool>(storedTool) : limits::Tool::None);
}

void TMainForm::toolSelected(int tool, int runCommand) {
    // The active tool is recorded even when the output command below is not sent.
    tools_.activeTool = tool;
    // Without a worker the command would wait for the next device scan; in
    // a run it would replace the worker's own state. The worker switches the
    // output for the tool in force at its next run in both cases.
    if (!session_ || !session_->connected() || presenter_.resultsInProgress() || !presenter_.gridEnabled()) return;
    presenter_.requestAuxiliaryOutput(runCommand == limits::kRunCommandAuxiliaryOn);
}

void TMainForm::applyGridUpdate(const GridUpdate& update) {
    screen_->applyGridUpdate(update);
    if (update.captions) cooler_->showCaptions(*update.captions);
    w_.grid->update();
}

void TMainForm::wireRunHooks() {
    RunHooks hooks;
    // When the resistance cannot be referred to the reference temperature, the measured value is
    // shown as it is.
    hooks.resistanceText = [this](int, double resistance) {
        const auto referred =
            referenceResistance(resistance, presenter_.ambient(), correctionInputs_.referenceC);
        return formatFixed(referred.value_or(resistance), 4, 3, context_.numberFormat);
    };
    // During a run the current comes from the inputs the run started with, not from the edit.
    // `recalculateGrid` reads the edit instead.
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
    presenter_.setHooks(std::move(hooks));
}

// When the results are unavailable or a run is still in progress, `recalculateGrid` returns
// nothing and no history entry is added.
void TMainForm::addRunToHistory() {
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
    // The lambda holds a reference to `corrected`, which lives until this method returns, so `add`
    // must not keep the callback. The rows are indexed by channel.
    context.correct = [&corrected](int channel, ChannelResult&) { return corrected->rows[channel].coefficients.k; };
    history_->session().add(presenter_.results(), context);
}

std::optional<GridUpdate> TMainForm::recalculateGrid() {
    // Returns nothing, and changes neither the grid nor the inputs, while a run is in progress or
    // when there are no results.
    if (presenter_.resultsInProgress() || !presenter_.resultsAvailable()) return std::nullopt;
    correctionInputs_.ambientC = presenter_.ambient();
    correctionInputs_.currentMa = w_.curEdit->value();
    const RecalculationOptions options{presenter_.selectedChannel(), presenter_.inputs().polarityCheck};
    GridUpdate update = fullRecalculation(presenter_.results(), correctionState_, correctionInputs_, options,
                                          context_.numberFormat);
    applyGridUpdate(update);
    return update;
}

void TMainForm::scanDevice() {
    const bool found = session_->scan();
    // Only found and the identity are passed, so a failed scan here always reads "Not Found".
    panes_.showDevice(found, QString::fromStdString(presenter_.identityText()));
    w_.measureBtn->setEnabled(found);
}

// A rescan is ignored while a device is connected.
void TMainForm::Devices1Click() {
    if (session_->connected()) return;
    scanDevice();
}

MeasurementInputs TMainForm::inputsFromEdits() const {
    // Starts from the presenter's inputs, so fields not taken from the edits keep their present
    // values.
    MeasurementInputs inputs = presenter_.inputs();
    inputs.current = w_.curEdit->value();
    inputs.measuringTime = w_.timeMEdit->value();
    inputs.timeStep = w_.timeStepEdit->value();
    inputs.polarityCheck = limits_->selector().polarityCheck();
    inputs.polarityCheckPeriod = limits_->selector().polarityCheckPeriod();
    return inputs;
}

void TMainForm::MeasureBtnClick() {
    // The button caption decides whether the click starts a run or asks to cancel one.
    if (w_.measureBtn->text() == QString::fromLatin1(RunPresenter::kMeasureCaption)) {
        // The mask is cleared and the parameters are saved before the inputs are set and the run
        // starts, so the saved values are the ones the run uses.
        w_.grid->setPassFailMask(0);
        settings_->saveMeasurementParameters();
        presenter_.setInputs(inputsFromEdits());
        w_.grid->clearResults();
        presenter_.startMeasure(m_.resistanceMode->isChecked());
    } else if (confirmCancel_()) {
        presenter_.requestCancel();
    }
    // Whichever branch was taken, the button stays usable only with a connected device. The grid
    // is disabled while the caption reads Cancel.
    w_.measureBtn->setEnabled(session_->connected());
    w_.grid->setEnabled(w_.measureBtn->text() != QString::fromLatin1(RunPresenter::kCancelCaption));
}

void TMainForm::GridMouseDown(int, int row) {
    // Rows outside 1 to `kChannelCount` are ignored. Grid row 1 is channel 0.
    if (row < 1 || row > kChannelCount) return;
    if (!presenter_.selectChannel(row - 1)) return;
    w_.grid->setSelectedChannel(row - 1);
    w_.grid->update();
    // The Corrections tab follows the selected channel's coefficients.
    recalculateGrid();
}

// The settings and history are saved first, then the worker is stopped, and the base class handles
// the event last.
void TMainForm::closeEvent(QCloseEvent* event) {
    settings_->saveAtExit();
    history_->saveOnClose();
    // The worker is stopped (serving its pending calls meanwhile) before
    // its destruction sends the final "st" and closes the device.
    session_->stop();
    QMainWindow::closeEvent(event);
}

}  // namespace zm::app
