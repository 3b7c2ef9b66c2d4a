/*
 * Runs the modal Properties dialog for the thermostat: it edits the controller's set-point table
 * and the two stabilization times, and its checkable box switches the thermostat on and off.
 * start() must run once before the window is useful: it takes the environment, loads the stored
 * settings for the active tool, connects the box and starts the refresh timer. The controller
 * reports snapshots from its own thread; they are queued onto the window's thread. While
 * connecting_ is set, the first settled snapshot goes to finishConnecting; after that, snapshots
 * only refresh the labels. Every close goes through done(), which saves the settings.
 */
#include "app/thermostat/ThermostatPropertiesWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/thermostat/SetPointRunWindow.h"
#include "settings/IniFile.h"
#include "setpoint/WorkRange.h"
#include "settings/ThermostatSettings.h"

namespace zm::app {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns nullopt only when the dialog is cancelled; an OK with an empty field still returns an
// empty string, which the caller's parser must reject.
std::optional<QString> askInBox(QWidget* parent, const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QString::fromUtf8(kSetPointBoxCaption),
                                               QString::fromUtf8(kSetPointBoxPrompt), QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// True only when Retry was pressed; Cancel or closing the box gives false.
bool askRetryInBox(QWidget* parent) {
    return QMessageBox::warning(parent, QStringLiteral("Properties"), QString::fromUtf8(kPropertiesLocalModeWarning),
                                QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

// "#,##0.00 °C"
QString celsiusText(double value, const NumberFormat& nf) {
    // The absolute value is formatted so that the minus sign is never counted when grouping; the
    // sign is put back in front at the end. Trace for -12345.678 with ',' and '.': digits is
    // "12345.68", point is 5 and whole is "12345", so the result is "-12,345.68 °C".
    QString digits = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = digits.indexOf('.');
    QString whole = digits.left(point);
    // The loop inserts from the right end leftward, so earlier insertions don't shift the
    // positions still to come. For "1234567", i=4 gives "1234,567", then i=1 gives "1,234,567".
    // Whole parts of three digits or fewer get no separator.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QChar(nf.thousandSeparator));
    return (value < 0 ? QStringLiteral("-") : QString()) + whole + QChar(nf.decimalSeparator) +
           digits.mid(point + 1) + QString::fromUtf8(" \xC2\xB0" "C");
}

QString setPointText(double value, const NumberFormat& nf) {
    return qs(formatGeneral(value, nf));
}

// A radius of 7 is half of the LED label's fixed 14 by 14 size, so the green label draws as a
// round lamp.
constexpr const char* kLedOn = "background: rgb(0, 200, 0); border: 1px solid rgb(60, 60, 60); border-radius: 7px;";

}  // namespace

ThermostatPropertiesWindow::ThermostatPropertiesWindow(QWidget* parent)
    : QDialog(parent),
      setPointSecondsBox_(new QSpinBox),
      fanSecondsBox_(new QSpinBox),
      enableBox_(new QGroupBox(QStringLiteral("Thermostat setpoints"))),
      grid_(new QTableWidget(0, 1)),
      addButton_(new QPushButton(QStringLiteral("Add"))),
      editButton_(new QPushButton(QStringLiteral("Edit"))),
      removeButton_(new QPushButton(QStringLiteral("Remove"))),
      clearButton_(new QPushButton(QStringLiteral("Clear All"))),
      led_(new QLabel),
      deviceLabel_(new QLabel),
      workRangeLabel_(new QLabel),
      temperatureLabel_(new QLabel),
      statusLabel_(new QLabel),
      controlModeLabel_(new QLabel),
      errorLabel_(new QLabel),
      okButton_(new QPushButton(QStringLiteral("Ok"))) {
    setObjectName(QStringLiteral("thermostatProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);

    setPointSecondsBox_->setObjectName(QStringLiteral("setPointSeconds"));
    // QSpinBox clamps setValue to these ranges, so showTimes cannot put a time outside 30 to 1000
    // s for set points or 8 to 300 s for the fan.
    setPointSecondsBox_->setRange(30, 1000);
    setPointSecondsBox_->setValue(900);
    fanSecondsBox_->setObjectName(QStringLiteral("fanSeconds"));
    fanSecondsBox_->setRange(8, 300);
    fanSecondsBox_->setValue(8);
    auto* times = new QGridLayout;
    times->addWidget(new QLabel(QStringLiteral("Setpoint stabilization [sec]:")), 0, 0);
    times->addWidget(setPointSecondsBox_, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("Fan stabiliztion [sec]:")), 1, 0);
    times->addWidget(fanSecondsBox_, 1, 1);

    enableBox_->setObjectName(QStringLiteral("enableBox"));
    enableBox_->setCheckable(true);
    // The box starts unticked. start() may tick it from the stored settings before its toggled
    // signal is connected, so loading starts no connection by itself.
    enableBox_->setChecked(false);
    grid_->setObjectName(QStringLiteral("setPointGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("TSet")});
    // Cells are read-only: values change only through Add and Edit, which parse the entry and
    // check the work range.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setMinimumHeight(150);
    addButton_->setObjectName(QStringLiteral("addButton"));
    editButton_->setObjectName(QStringLiteral("editButton"));
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    clearButton_->setObjectName(QStringLiteral("clearButton"));
    led_->setObjectName(QStringLiteral("led"));
    led_->setFixedSize(14, 14);
    led_->setStyleSheet(QString::fromLatin1(kLedOn));
    deviceLabel_->setObjectName(QStringLiteral("deviceLabel"));
    workRangeLabel_->setObjectName(QStringLiteral("workRangeLabel"));
    temperatureLabel_->setObjectName(QStringLiteral("temperatureLabel"));
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    controlModeLabel_->setObjectName(QStringLiteral("controlModeLabel"));
    errorLabel_->setObjectName(QStringLiteral("errorLabel"));
    // Both labels start bold red and wrapping; showThermostat later sets the control-mode label's
    // font and colour again according to the mode.
    for (QLabel* red : {controlModeLabel_, errorLabel_}) {
        QFont f = red->font();
        f.setBold(true);
        red->setFont(f);
        red->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        red->setWordWrap(true);
    }

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton_, editButton_, removeButton_, clearButton_}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* info = new QGridLayout;
    info->addWidget(led_, 0, 0);
    info->addWidget(deviceLabel_, 0, 1);
    info->addWidget(workRangeLabel_, 1, 1);
    info->addWidget(temperatureLabel_, 2, 1);
    info->addWidget(statusLabel_, 3, 1);
    info->setColumnStretch(1, 1);
    auto* inner = new QGridLayout(enableBox_);
    inner->addWidget(grid_, 0, 0);
    inner->addLayout(buttons, 0, 1);
    inner->addLayout(info, 1, 0, 1, 2);

    okButton_->setObjectName(QStringLiteral("okButton"));
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(okButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(times);
    layout->addWidget(enableBox_);
    layout->addWidget(controlModeLabel_);
    layout->addWidget(errorLabel_);
    layout->addLayout(okRow);
    setMinimumWidth(340);

    // The link labels stay hidden until finishConnecting has an open link to show.
    setLinkLabelsVisible(false);
    connect(addButton_, &QPushButton::clicked, this, &ThermostatPropertiesWindow::addSetPoint);
    connect(editButton_, &QPushButton::clicked, this, &ThermostatPropertiesWindow::editSetPoint);
    connect(removeButton_, &QPushButton::clicked, this, &ThermostatPropertiesWindow::removeSetPoint);
    connect(clearButton_, &QPushButton::clicked, this, &ThermostatPropertiesWindow::clearSetPoints);
    connect(okButton_, &QPushButton::clicked, this, &ThermostatPropertiesWindow::confirmAndClose);
    // Only the new row is taken from currentCellChanged. A row of -1 or one past the table's end
    // is ignored, so the table's current row follows the grid's selection only when the row
    // exists.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        setpoint::SetPointTable* rows = table();
        if (rows && row >= 0 && static_cast<std::size_t>(row) < rows->size()) rows->setCurrent(static_cast<std::size_t>(row));
    });
    connect(&timer_, &QTimer::timeout, this, &ThermostatPropertiesWindow::onRefreshTick);
}

// The window is removed as an observer so the controller stops reporting to it. Queued calls
// already posted with this window as context are dropped by Qt once it is destroyed.
ThermostatPropertiesWindow::~ThermostatPropertiesWindow() {
    timer_.stop();
    if (thermostat_) thermostat_->removeObserver(this);
}

void ThermostatPropertiesWindow::start(Environment environment, SetPointRunWindow* runWindow) {
    // A second start() does nothing, so the settings are loaded and the observer is added once.
    if (started_) return;
    started_ = true;
    env_ = std::move(environment);
    runWindow_ = runWindow;
    thermostat_ = env_.thermostat;
    if (thermostat_) thermostat_->addObserver(this);
    if (!env_.settingsFile.empty()) {
        const settings::ThermostatSettings stored =
            settings::loadThermostatSettings(IniFile(env_.settingsFile), toolCode(env_.activeTool()));
        // The set points are loaded into the controller's table, which the run also uses.
        if (setpoint::SetPointTable* rows = table()) rows->load(stored.setPoints);
        enableBox_->setChecked(stored.enabled);
        reportStoredProblems(stored);
    }
    showTable();
    connect(enableBox_, &QGroupBox::toggled, this, &ThermostatPropertiesWindow::onEnabledToggled);
    // The toggled handler was connected after the stored tick was set, so it is called here by
    // hand to start the connection.
    if (enableBox_->isChecked()) onEnabledToggled(true);
    timer_.start(env_.refreshMs);
}

void ThermostatPropertiesWindow::showTimes(int fanSeconds, int setPointSeconds) {
    fanSecondsBox_->setValue(fanSeconds);
    setPointSecondsBox_->setValue(setPointSeconds);
}

int ThermostatPropertiesWindow::fanSeconds() const { return fanSecondsBox_->value(); }

int ThermostatPropertiesWindow::setPointSeconds() const { return setPointSecondsBox_->value(); }

setpoint::SetPointTable* ThermostatPropertiesWindow::table() const {
    return thermostat_ ? &thermostat_->table() : nullptr;
}

bool ThermostatPropertiesWindow::isReady() const { return thermostat_ && thermostat_->ready(); }

bool ThermostatPropertiesWindow::enabledTicked() const { return enableBox_->isChecked(); }

void ThermostatPropertiesWindow::uncheckThermostat() { enableBox_->setChecked(false); }

// In use depends on the controller's own rule applied to the current tick state.
bool ThermostatPropertiesWindow::thermostatInUse() const { return thermostat_ && thermostat_->inUse(enabledTicked()); }

// Ticked: the connection is asked for, and the window goes on answering
// while the controller opens and identifies the thermostat; the box stays
// ticked until the thermostat turns out to be missing.
void ThermostatPropertiesWindow::onEnabledToggled(bool on) {
    // connectThermostat fails only without a controller. When it succeeds, the box stays ticked
    // while the controller connects, and finishConnecting decides the rest.
    if (on && connectThermostat()) {
        env_.refreshToolIcons();
        emit enabledChanged(true);
        return;
    }
    if (on) {
        // The signal is blocked so that unticking here does not re-enter this handler; switchOff
        // runs once below.
        const QSignalBlocker block(enableBox_);
        enableBox_->setChecked(false);
    }
    switchOff();
}

void ThermostatPropertiesWindow::switchOff() {
    // Clearing connecting_ here means a snapshot that arrives late is no longer read as the result
    // of the connection attempt.
    connecting_ = false;
    if (runWindow_) runWindow_->close();
    if (thermostat_) thermostat_->disconnect();
    setLinkLabelsVisible(false);
    env_.inUseMayHaveChanged();
    env_.refreshToolIcons();
    emit enabledChanged(false);
}

bool ThermostatPropertiesWindow::connectThermostat() {
    if (!thermostat_) return false;
    connecting_ = true;
    // askedOnce_ lets the refresh tick start polling and moving the run window.
    askedOnce_ = true;
    thermostat_->connect();
    return true;
}

// The controller's thread tells; the window answers on its own thread.
void ThermostatPropertiesWindow::thermostatChanged(const setpoint::ThermostatSnapshot& snapshot) {
    // The snapshot is copied into the lambda, so the queued call on the window's thread does not
    // depend on the controller's object.
    QMetaObject::invokeMethod(this, [this, snapshot] { onThermostatChanged(snapshot); }, Qt::QueuedConnection);
}

void ThermostatPropertiesWindow::onThermostatChanged(const setpoint::ThermostatSnapshot& snapshot) {
    if (connecting_) {
        // Snapshots that are still connecting are ignored; the first settled one ends the attempt.
        if (!snapshot.connecting) finishConnecting(snapshot);
        return;
    }
    if (enabledTicked() && snapshot.open) showThermostat(snapshot);
}

void ThermostatPropertiesWindow::finishConnecting(const setpoint::ThermostatSnapshot& snapshot) {
    connecting_ = false;
    if (!enabledTicked()) return;  // unticked meanwhile
    // A link that did not open unticks the box quietly (signals blocked) and switches everything
    // off.
    if (!snapshot.open) {
        const QSignalBlocker block(enableBox_);
        enableBox_->setChecked(false);
        switchOff();
        return;
    }
    deviceLabel_->setText(qs(snapshot.identification));
    setLinkLabelsVisible(true);
    if (runWindow_) runWindow_->show();
    showThermostat(snapshot);
    // With '.' and ',' separators, a range of -40 to 150 reads "Work range between -40.00 °C and
    // 150.00 °C".
    workRangeLabel_->setText(QStringLiteral("Work range between ") +
                             celsiusText(snapshot.workRangeLow, env_.numberFormat) + QStringLiteral(" and ") +
                             celsiusText(snapshot.workRangeHigh, env_.numberFormat));
    temperatureLabel_->setText(QStringLiteral("Temperature: ") + qs(snapshot.temperatureText) +
                               QString::fromUtf8(" \xC2\xB0" "C"));
    env_.refreshToolIcons();
    emit connected();
}

void ThermostatPropertiesWindow::showThermostat(const setpoint::ThermostatSnapshot& snapshot) {
    statusLabel_->setText(thermostatPanes(snapshot).status);  // as the run window shows it
    const bool local = snapshot.localMode;
    // Local mode shows in bold red; PC mode drops the bold and the colour.
    controlModeLabel_->setText(QString::fromLatin1(local ? kLocalModeText : kPcModeText));
    QFont f = controlModeLabel_->font();
    f.setBold(local);
    controlModeLabel_->setFont(f);
    controlModeLabel_->setStyleSheet(local ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    controlModeLabel_->setVisible(true);

    // An error reply stays until a status follows it.
    if (snapshot.errorReply) {
        errorLabel_->setText(QStringLiteral("Error: ") + qs(*snapshot.errorReply));
        errorLabel_->setVisible(true);
    } else {
        errorLabel_->setText(qs(snapshot.faultTexts));
        // While the run window is visible, the fault label's visibility is left as it is and only
        // its text changes.
        if (!runWindow_ || !runWindow_->isVisible()) errorLabel_->setVisible(!snapshot.errorText.empty());
    }
}

// Once the thermostat was first asked for, the run window follows the box;
// the controller polls the status while the run window shows it.
void ThermostatPropertiesWindow::onRefreshTick() {
    // Nothing happens until the thermostat was first asked for, and nothing happens during a
    // connection attempt.
    if (!thermostat_ || !askedOnce_ || connecting_) return;
    if (runWindow_) {
        if (enabledTicked() && !runWindow_->isVisible()) {
            // Focus returns to the window that was active, so the run window reappearing does not
            // take it.
            QWidget* active = QApplication::activeWindow();
            runWindow_->show();
            if (active) active->activateWindow();
        } else if (!enabledTicked() && runWindow_->isVisible()) {
            runWindow_->close();
        }
    }
    // The controller is told whether the run window is visible; per the comment above, it polls
    // the status only then.
    thermostat_->pollRound(runWindow_ && runWindow_->isVisible());
    // The round may have changed the ready state: the main window hears it
    // before anything else runs.
    env_.inUseMayHaveChanged();
    // With the fan tool active, the tool icons are refreshed on every tick.
    if (env_.activeTool() == Tool::Fan) env_.refreshToolIcons();
}

void ThermostatPropertiesWindow::setLinkLabelsVisible(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{led_, workRangeLabel_, deviceLabel_, temperatureLabel_, statusLabel_,
                                                      errorLabel_, controlModeLabel_})
        w->setVisible(visible);
}

void ThermostatPropertiesWindow::showTable() {
    // Blocking the grid keeps the row changes made while rebuilding from resetting the table's
    // current row through currentCellChanged.
    const QSignalBlocker block(grid_);
    const setpoint::SetPointTable* rows = table();
    grid_->setRowCount(rows ? static_cast<int>(rows->size()) : 0);
    if (!rows) return;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        auto* item = new QTableWidgetItem(setPointText(rows->rows()[i].setPoint, env_.numberFormat));
        grid_->setItem(static_cast<int>(i), 0, item);
    }
    // The grid's selection is put back on the table's current row, if there is one.
    if (const auto current = rows->current()) grid_->setCurrentCell(static_cast<int>(*current), 0);
}

std::optional<QString> ThermostatPropertiesWindow::promptSetPoint(const QString& initial) {
    // A replacement prompt from the environment takes the place of the input dialog when set.
    return env_.askSetPoint ? env_.askSetPoint(initial) : askInBox(this, initial);
}

void ThermostatPropertiesWindow::addSetPoint() {
    setpoint::SetPointTable* rows = table();
    if (!rows) return;
    const std::optional<QString> text = promptSetPoint(QString());
    if (!text) return;
    const std::optional<double> value = setpoint::parseSetPointEntry(text->toStdString(), env_.numberFormat);
    // An entry that does not parse is dropped without a message. A value outside the range is
    // dropped after insideWorkRange has already warned.
    if (!value || !insideWorkRange(*value)) return;
    // A table whose only row holds no number gets that row filled.
    if (rows->size() == 1 && !std::isfinite(rows->rows().front().setPoint)) {
        rows->setCurrent(0);
        rows->editCurrent(*value);
    } else {
        rows->add(*value);
    }
    showTable();
}

void ThermostatPropertiesWindow::editSetPoint() {
    setpoint::SetPointTable* rows = table();
    const setpoint::SetPointRow* row = rows ? rows->currentRow() : nullptr;
    if (!row) return;
    // The prompt opens with the current value, written the same way as in the grid.
    const std::optional<QString> text = promptSetPoint(setPointText(row->setPoint, env_.numberFormat));
    if (!text) return;
    const std::optional<double> value = setpoint::parseSetPointEntry(text->toStdString(), env_.numberFormat);
    if (!value || !insideWorkRange(*value)) return;
    rows->editCurrent(*value);
    showTable();
}

// The range is known once the open link has had the thermostat's work range
// reply; before that any number is taken, as the run checks again.
bool ThermostatPropertiesWindow::insideWorkRange(double celsius) {
    if (!thermostat_) return true;
    const setpoint::ThermostatSnapshot now = thermostat_->snapshot();
    // Without an open link and a known work range, every value passes.
    if (!now.open || !now.workRangeKnown) return true;
    const setpoint::WorkRange range{now.workRangeLow, now.workRangeHigh};
    if (range.contains(celsius)) return true;
    QMessageBox::warning(this, QString::fromUtf8(kSetPointBoxCaption),
                         setPointText(celsius, env_.numberFormat) + QString::fromUtf8(" \xC2\xB0" "C") +
                             QStringLiteral(" is outside the thermostat's work range.\n") +
                             QStringLiteral("Work range between ") + celsiusText(range.low, env_.numberFormat) +
                             QStringLiteral(" and ") + celsiusText(range.high, env_.numberFormat));
    return false;
}

void ThermostatPropertiesWindow::removeSetPoint() {
    setpoint::SetPointTable* rows = table();
    if (!rows || rows->empty()) return;
    rows->removeCurrent();
    showTable();
}

void ThermostatPropertiesWindow::clearSetPoints() {
    setpoint::SetPointTable* rows = table();
    if (!rows || rows->empty()) return;
    rows->clear();
    showTable();
}

void ThermostatPropertiesWindow::confirmAndClose() {
    if (thermostat_) {
        const auto localMode = [this] { return thermostat_->snapshot().localMode; };
        // The retry loop runs only when the box is ticked, the table has rows, the link is open
        // and the thermostat is in local mode. It repeats while the operator picks Retry and the
        // mode is still local; Cancel ends it.
        if (enabledTicked() && !thermostat_->table().empty() && thermostat_->snapshot().open && localMode()) {
            bool retry = false;
            do {
                retry = env_.askLocalModeRetry ? env_.askLocalModeRetry() : askRetryInBox(this);
            } while (retry && localMode());
        }
        // confirmReady is called even when the operator cancelled the local-mode question.
        thermostat_->confirmReady();
    }
    env_.inUseMayHaveChanged();
    // accept() goes through done(), which saves the settings.
    accept();
}

void ThermostatPropertiesWindow::done(int result) {
    // accept and reject both end here, so the settings are saved whenever the dialog closes,
    // whatever the result; the icons are refreshed after the dialog has closed.
    saveSettings();
    QDialog::done(result);
    env_.refreshToolIcons();
}

// Set points the settings file holds as no number are left out of the
// table; the operator is told which, since the run would otherwise miss them.
// A stored switch the window cannot take is named the same way.
void ThermostatPropertiesWindow::reportStoredProblems(const settings::ThermostatSettings& stored) {
    if (stored.warnings.empty() && stored.skipped.empty()) return;
    QStringList lines;
    for (const std::string& line : stored.warnings) lines << qs(line);
    for (const std::string& line : stored.skipped) lines << qs(line);
    // Warnings and skipped set points are joined into one box, with the warnings first.
    QMessageBox::warning(parentWidget(), QStringLiteral("Properties"), lines.join(QLatin1Char('\n')));
}

std::optional<settings::ThermostatSettings> ThermostatPropertiesWindow::settingsToSave() const {
    // Without a settings file nothing is saved, and saveSettings returns quietly.
    if (env_.settingsFile.empty()) return std::nullopt;
    settings::ThermostatSettings values;
    values.enabled = enabledTicked();
    // Without a controller, only the tick state is filled in and the set points keep their
    // default.
    if (const setpoint::SetPointTable* rows = table()) values.setPoints = rows->setPoints();
    return values;
}

// With the tool in force: the two are saved together.
void ThermostatPropertiesWindow::saveSettings() {
    const std::optional<settings::ThermostatSettings> values = settingsToSave();
    if (!values) return;
    // The tool and the thermostat settings go to the same file in one call; a failure shows its
    // error text and the dialog still closes.
    const Outcome saved = settings::saveToolAndThermostat(IniFile(env_.settingsFile), toolCode(env_.activeTool()),
                                                               *values, env_.numberFormat);
    if (!saved)
        QMessageBox::warning(this, QStringLiteral("Properties"),
                             QStringLiteral("The set points could not be saved:\n") + qs(saved.error()));
}

}  // namespace zm::app
