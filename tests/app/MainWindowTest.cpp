// The main window against the simulated Z-meter: device scan, full run,
// cancel, resistance mode, channel selection, closing during a run or a
// scan, a Measure press during a tool switch, the progress pane, the
// notes on time constants, the window's size in each cooler mode.
#include "WaitFor.h"
#include "app/cooler/CoolerStrip.h"
#include "app/main/CoolerBinding.h"
#include "history/HistoryTable.h"
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include "common/Clock.h"
#include "app/cooler/CoolerMenus.h"
#include "app/cooler/HeatSinkPanel.h"
#include "app/history/MainHistory.h"
#include "app/main/LimitsBinding.h"
#include "app/main/RunScreen.h"
#include "app/tools/ToolsMenu.h"
#include "app/main/DeviceSession.h"
#include "app/main/MainWindow.h"
#include "support/MainWindowDriver.h"
#include "support/SimulatedMainWindowTest.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/TraceChart.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/MeasurementWorker.h"

using namespace zm;
using namespace zm::app;
using device::ZMeterSimulator;

namespace {

// Upper bound in milliseconds for the waits on scans and runs.
constexpr int kRunTimeoutMs = 60000;

// Which grid columns hold text, per channel row, at a moment of the run.
struct Snapshot {
    // Ten channel rows by twelve columns. take() never fills column 0, so the indices match grid
    // columns 1 to 11.
    std::array<std::array<bool, 12>, 10> filled{};
    // channel is zero-based, column is the grid's own column number.
    bool has(int channel, int column) const { return filled[channel][column]; }
};

class SnapshotView final : public RunSessionObserver {
public:
    // Registered for its own lifetime only: the worker may still report
    // after a test body ends.
    SnapshotView(RunSession& session, ChannelGrid& grid) : session_(session), grid_(grid) {
        session_.addObserver(this);
    }
    ~SnapshotView() override { session_.removeObserver(this); }
    // Every resistance report appends, so the last entry is the grid just before polarity results
    // arrive.
    void resistancesChanged() override { afterResistances.push_back(take()); }
    // Results are kept per polarity, so the test can check that each polarity reported once.
    void resultsChanged(int polarity) override { afterPolarity[polarity].push_back(take()); }
    std::vector<Snapshot> afterResistances;
    std::array<std::vector<Snapshot>, 2> afterPolarity;

private:
    RunSession& session_;
    // Reads grid row ch + 1, as row 0 is the header; a cell counts as filled when its text is not
    // empty.
    Snapshot take() const {
        Snapshot s;
        for (int ch = 0; ch < 10; ++ch)
            for (int c = 1; c < 12; ++c) s.filled[ch][c] = !grid_.cellText(c, ch + 1).isEmpty();
        return s;
    }
    ChannelGrid& grid_;
};

// What the progress pane shows after each report of the worker.
class ProgressRecorder final : public RunSessionObserver {
public:
    // One reading of the pane: the bar caption as the phase, the bar's value and maximum, the
    // seconds parsed from the remaining label, and the countdown text.
    struct Seen {
        QString phase;
        int value = 0, maximum = 0;
        int remaining = 0;  // seconds
        QString countdown;
    };
    // Registered for its lifetime only, so reports after the recorder is destroyed reach nothing.
    explicit ProgressRecorder(MainWindowDriver& form) : form_(form) { form_.session().addObserver(this); }
    ~ProgressRecorder() override { form_.session().removeObserver(this); }
    void countdownChanged(const std::string&) override { take(); }
    void pointsAppended(int, std::size_t, std::size_t) override { take(); }
    void resultsChanged(int) override { take(); }
    std::vector<Seen> seen;

private:
    void take() {
        QProgressBar* bar = form_.panes().progress;
        // Reports while the bar is hidden are skipped, which leaves out those before the run and
        // after it ends.
        if (!bar->isVisible()) return;
        Seen s;
        s.phase = bar->text();
        s.value = bar->value();
        s.maximum = bar->maximum();
        const QStringList words = form_.panes().remaining->text().split(' ', Qt::SkipEmptyParts);
        // A label whose last two words are a number and a unit yields that number; a label with
        // fewer than two words records -1.
        s.remaining = words.size() >= 2 ? words[words.size() - 2].toInt() : -1;
        s.countdown = form_.panes().time->text();
        seen.push_back(s);
    }
    MainWindowDriver& form_;
};

}  // namespace

class MainWindowTest : public SimulatedMainWindowTest {
protected:
    // fillChannels runs before every test body, so tests that change modules do so on top of it
    // and before open().
    void SetUp() override { fillChannels(); }
    // The window up and its device scan finished.
    void open(bool attach = true) {
        // Attaching first lets the start-up scan find the meter; open(false) leaves the backend
        // empty, so the scan finds nothing. The cancel question is answered yes, so a cancel never
        // blocks on a dialog.
        if (attach) backend->attach(model);
        ASSERT_NO_FATAL_FAILURE(openWindow());
        driver->answerCancelQuestion([] { return true; });
        ASSERT_NO_FATAL_FAILURE(waitUntilScanned());
    }
    void setParameters(int current, int seconds, int stepMs) {
        w().curEdit->setValue(current);
        w().measuringTimeEdit->setValue(seconds);
        w().timeStepEdit->setValue(stepMs);
    }
    // The Measure caption comes back with the final state; the run flags
    // are reported right after it.
    bool idle() {
        return w().measureBtn->text() == QStringLiteral("Measure") && !driver->presenter().resultsInProgress();
    }
    // A real mouse click, so a disabled button receives nothing.
    void pressMeasure() { QTest::mouseClick(w().measureBtn, Qt::LeftButton); }
    // Counts exact matches in the simulator's command log, so "di 0" and "di 1" are counted apart.
    int commandCount(const std::string& command) {
        const auto& log = model->commandLog();
        return static_cast<int>(std::count(log.begin(), log.end(), command));
    }
};

// Starts with no meter attached, then attaches one and rescans from the menu.
TEST_F(MainWindowTest, StartWithoutInstrumentThenRescan) {
    open(false);
    EXPECT_EQ(driver->panes().device->text(), QStringLiteral("Not Found"));
    EXPECT_EQ(driver->panes().device->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(w().measureBtn->isEnabled());
    EXPECT_FALSE(driver->device().connected());

    backend->attach(model);
    form->menus().rescanDevice->trigger();
    // The rescan shows the searching text at once; the connection comes later.
    EXPECT_EQ(driver->panes().device->text(), QStringLiteral("Searching\u2026"));
    ZM_WAIT_FOR(driver->device().connected(), kRunTimeoutMs);
    EXPECT_TRUE(driver->panes().device->text().startsWith(QStringLiteral("Device: ")));
    EXPECT_TRUE(driver->panes().device->text().endsWith(QStringLiteral(" found")));
    // A non-empty device name must sit between the prefix and the suffix.
    EXPECT_GT(driver->panes().device->text().size(), QStringLiteral("Device:  found").size());
    EXPECT_NE(driver->panes().device->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(w().measureBtn->isEnabled());

    // While connected a rescan opens nothing.
    const int opens = backend->openCount(model->description());
    form->menus().rescanDevice->trigger();
    EXPECT_EQ(backend->openCount(model->description()), opens);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("R - Adide ZA v. ")));
}

TEST_F(MainWindowTest, FullRunFillsResistanceThenMinusThenTheRest) {
    // The local open shadows the fixture's open(), hence this->open() below.
    ZMeterSimulator::Module open;
    open.connection = ZMeterSimulator::Connection::Open;
    model->setModule(0, open);  // channel 1 absent: the selection moves to channel 2
    this->open();
    SnapshotView snapshots(driver->session(), *w().grid);
    setParameters(10, 2, 20);
    pressMeasure();
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    // The grid is disabled for the whole run and enabled again at its end.
    EXPECT_FALSE(w().grid->isEnabled());
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    EXPECT_TRUE(w().grid->isEnabled());

    ASSERT_FALSE(snapshots.afterResistances.empty());
    const Snapshot& r = snapshots.afterResistances.back();
    ASSERT_EQ(snapshots.afterPolarity[0].size(), 1u);
    ASSERT_EQ(snapshots.afterPolarity[1].size(), 1u);
    const Snapshot& minus = snapshots.afterPolarity[0][0];
    const Snapshot& all = snapshots.afterPolarity[1][0];
    // Starts at index 1 because channel 1 has the open module.
    for (int ch = 1; ch < 10; ++ch) {
        // After resistances, only column 1 has text.
        EXPECT_TRUE(r.has(ch, 1)) << ch;
        for (int c = 2; c <= 11; ++c) EXPECT_FALSE(r.has(ch, c)) << ch << "," << c;
        // After the first polarity, only columns 1, 2, 5 and 8 have text.
        for (int c : {1, 2, 5, 8}) EXPECT_TRUE(minus.has(ch, c)) << ch << "," << c;
        for (int c : {3, 4, 6, 7, 9, 10, 11}) EXPECT_FALSE(minus.has(ch, c)) << ch << "," << c;
        for (int c = 1; c <= 10; ++c) EXPECT_TRUE(all.has(ch, c)) << ch << "," << c;
        EXPECT_FALSE(all.has(ch, 11)) << "no polarity check, no column 11";
    }
    // The error mark is on the open channel and not on its neighbour.
    EXPECT_TRUE(w().grid->errorMark(0));
    EXPECT_FALSE(w().grid->errorMark(1));
    // Selection index 1 is the second channel, since the first is absent.
    EXPECT_EQ(w().grid->selectedChannel(), 1);
    // N + 1 samples of each polarity, then the fitted curves.
    EXPECT_EQ(w().chart->series(0).size(), 101u);
    EXPECT_EQ(w().chart->series(1).size(), 101u);
    EXPECT_EQ(w().chart->series(2).size(), 100u);
    EXPECT_EQ(w().chart->series(3).size(), 100u);
    EXPECT_EQ(w().chart->bottomMax(), 100);
    // The ambient reported by the simulator formats as 23.4.
    EXPECT_TRUE(w().tamLabel->text().startsWith(QStringLiteral("Ambient T [°C] = 23.4")));
    // After the run the countdown is empty and the bar hidden.
    EXPECT_EQ(driver->panes().time->text(), QString());
    EXPECT_FALSE(driver->panes().progress->isVisible());
}

TEST_F(MainWindowTest, AddToHistoryByHandKeepsTheCorrectionsInForce) {
    open();
    setParameters(10, 2, 20);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    const int rowsBefore = form->history().table().rowCount();

    // The correction state is set directly, so the add must use what is in force now, not what was
    // in force during the run.
    driver->correctionState().choice = CorrectionChoice::Manual;
    driver->correctionState().operand = ManualOperand::Multiplication;
    driver->correctionState().manualCoefficient = 1.5;
    form->addRunToHistory();

    const HistoryTable& table = form->history().table();
    ASSERT_GE(table.rowCount(), rowsBefore + 10);  // a title and ten channels (a blank row may take the title)
    // The block ends the table: a title row, then ten channel rows, so the title sits 11 rows from
    // the end.
    const int title = table.rowCount() - 11;
    // The title starts with "#" followed by the type shown.
    EXPECT_EQ(table.cell(1, title).rfind("#" + driver->cooler().strip()->typeText().toStdString(), 0), 0u);
    for (int ch = 0; ch < 10; ++ch) {
        const int row = title + 1 + ch;
        // The manual 1.5 multiplier is written in column 12 of every channel row.
        EXPECT_EQ(table.cell(12, row), "1.50000") << ch;
        for (int c = 1; c <= 10; ++c)
            EXPECT_EQ(QString::fromStdString(table.cell(c, row)), w().grid->cellText(c, ch + 1)) << ch << "," << c;
    }
}

TEST_F(MainWindowTest, CancelDuringTheWaitBetweenPolarities) {
    for (int ch = 0; ch < 10; ++ch) {
        ZMeterSimulator::Module m = model->module(ch);
        m.timeConstantS = 3.0;  // a wait of about 18 s
        model->setModule(ch, m);
    }
    open();
    setParameters(10, 1, 20);
    pressMeasure();
    // The wait shows as a countdown that starts with "Waiting for ".
    ZM_WAIT_FOR(driver->panes().time->text().startsWith(QStringLiteral("Waiting for ")), kRunTimeoutMs);
    EXPECT_TRUE(driver->panes().progress->isVisible());
    bool asked = false;
    driver->answerCancelQuestion([&] {
        asked = true;
        return false;  // "No" changes nothing
    });
    // The first press asks and gets "No".
    pressMeasure();
    EXPECT_TRUE(asked);
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    driver->answerCancelQuestion([] { return true; });
    pressMeasure();
    ZM_WAIT_FOR(idle(), 5000);  // far less than the wait
    ZM_WAIT_FOR(driver->panes().time->text() == QString(), 5000);
    // A single "go" means the second polarity never started, and "st" is the last command sent.
    EXPECT_EQ(commandCount("go"), 1);
    EXPECT_EQ(model->commandLog().back(), "st");
    for (int ch = 0; ch < 10; ++ch) {
        // Column 2 holds first-polarity figures; column 3 stays empty, as the second polarity
        // never ran.
        EXPECT_FALSE(w().grid->cellText(2, ch + 1).isEmpty());
        EXPECT_TRUE(w().grid->cellText(3, ch + 1).isEmpty());
    }
}

TEST_F(MainWindowTest, ResistanceModeMeasuresOnlyResistances) {
    open();
    form->menus().resistanceMode->setChecked(true);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    // Resistance mode sends no polarity or go command and exactly one "gr".
    for (const char* c : {"di 0", "di 1", "go"}) EXPECT_EQ(commandCount(c), 0) << c;
    EXPECT_EQ(commandCount("gr"), 1);
    for (int ch = 0; ch < 10; ++ch) {
        EXPECT_FALSE(w().grid->cellText(1, ch + 1).isEmpty());
        EXPECT_TRUE(w().grid->cellText(2, ch + 1).isEmpty());
    }
}

// After a 1 s run, a click on the row of the fifth channel must redraw its traces from the stored
// data.
TEST_F(MainWindowTest, ClickOnRowFiveAfterARunShowsChannelFivesTraces) {
    open();
    setParameters(10, 1, 20);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    // Header and number column clicks select nothing.
    QTest::mouseClick(w().grid, Qt::LeftButton, {}, w().grid->cellRect(3, 0).center());
    // A click on the header row leaves the selection at 0.
    EXPECT_EQ(w().grid->selectedChannel(), 0);
    const auto logBefore = model->commandLog().size();
    QTest::mouseClick(w().grid, Qt::LeftButton, {}, w().grid->cellRect(4, 5).center());
    // Row 5 is channel five; selectedChannel is zero-based, so it reads 4.
    EXPECT_EQ(w().grid->selectedChannel(), 4);
    // Waits for the redraw: the run state finished and 50 points in the first series.
    ZM_WAIT_FOR(driver->presenter().runCommand() == RunCommand::Finished && w().chart->series(0).size() == 50u,
                             kRunTimeoutMs);
    // Store index 4 is channel five; the chart's two voltage series must match it sample by
    // sample.
    const auto& store = driver->device().worker()->data().store[4];
    for (std::size_t i = 0; i < 50; ++i) {
        ASSERT_EQ(w().chart->series(0)[i], store.ua[0][i]) << i;
        ASSERT_EQ(w().chart->series(1)[i], store.ua[1][i]) << i;
    }
    EXPECT_EQ(model->commandLog().size(), logBefore) << "a redraw talks to nobody";
}

// A 600 s run ensures the close lands mid-stream. Closing must stop the stream with "st", close
// the device and disconnect before it returns.
TEST_F(MainWindowTest, ClosingDuringARunStopsTheWorkerFirst) {
    open();
    setParameters(10, 600, 20);
    pressMeasure();
    // Waits until samples are arriving.
    ZM_WAIT_FOR(w().chart->series(0).size() > 20, kRunTimeoutMs);
    EXPECT_TRUE(model->streaming());
    form->close();
    EXPECT_FALSE(driver->device().connected());
    EXPECT_FALSE(backend->isOpen(model->description()));
    EXPECT_FALSE(model->streaming());
    EXPECT_EQ(model->commandLog().back(), "st");
}

TEST_F(MainWindowTest, WindowIsUpWhileTheScanWaitsForTheInstrument) {
    // The 2 s reply delay keeps the scan running well past the constructor.
    model->faults().replyDelayMs = 2000;  // the identity comes late
    backend->attach(model);
    // The window is built but not shown, so its state right after construction can be checked.
    createWindow();
    // The constructor returned before the instrument answered.
    EXPECT_EQ(driver->panes().device->text(), QStringLiteral("Searching\u2026"));
    EXPECT_FALSE(w().measureBtn->isEnabled());
    EXPECT_TRUE(driver->device().scanning());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ZM_WAIT_FOR(driver->device().connected(), kRunTimeoutMs);
    EXPECT_TRUE(driver->panes().device->text().endsWith(QStringLiteral(" found")));
    EXPECT_TRUE(w().measureBtn->isEnabled());
    // While connected a rescan starts nothing.
    form->menus().rescanDevice->trigger();
    // While connected, the rescan starts no scan.
    EXPECT_FALSE(driver->device().scanning());
}

// Closing while the delayed scan still runs must leave no scan, no connection and the device
// closed.
TEST_F(MainWindowTest, ClosingWhileTheScanRunsLeavesNoWorkerAndNoOpenDevice) {
    model->faults().replyDelayMs = 2000;
    backend->attach(model);
    createWindow();
    form->show();
    ASSERT_TRUE(driver->device().scanning());
    form->close();
    EXPECT_FALSE(driver->device().scanning());
    EXPECT_FALSE(driver->device().connected());
    EXPECT_FALSE(backend->isOpen(model->description()));
}

// The window writes the Measure request while the worker is inside a tool
// switch ("ht"): the switch's report must not overwrite it.
class PressDuringToolSwitch final : public RunSessionObserver {
public:
    // Registers on construction and removes itself in the destructor.
    PressDuringToolSwitch(MainWindowDriver& form) : form_(form) { form_.session().addObserver(this); }
    ~PressDuringToolSwitch() override { form_.session().removeObserver(this); }
    // The worker has just read the switch request: it sends "ht" once this
    // call returns, and reports afterwards.
    void statusTextChanged(const std::string& text) override {
        // Presses once only, and only on an empty status while the run command is still
        // AuxiliaryOff.
        if (pressed || !text.empty() || form_.presenter().runCommand() != RunCommand::AuxiliaryOff) return;
        pressed = true;
        // The window's handler is called directly from inside the session's report.
        form_.window().onMeasureClicked();
    }
    void resultsChanged(int polarity) override {
        // Records the caption at the first polarity's results, to show the run started by the
        // press was still showing.
        if (polarity == 0) captionAtFirstResults = form_.widgets().measureBtn->text();
    }
    bool pressed = false;
    QString captionAtFirstResults;

private:
    MainWindowDriver& form_;
};

TEST_F(MainWindowTest, MeasurePressedDuringAToolSwitchStillRuns) {
    // A first run on an empty fixture ends in "Resistance Error", so the
    // status pane changes when the worker reads the switch request.
    ZMeterSimulator::Module open;
    open.connection = ZMeterSimulator::Connection::Open;
    // Every channel is made open and the original modules are kept, to be put back later.
    std::vector<ZMeterSimulator::Module> modules;
    for (int ch = 0; ch < 10; ++ch) {
        modules.push_back(model->module(ch));
        model->setModule(ch, open);
    }
    this->open();
    setParameters(10, 1, 20);
    pressMeasure();
    // The status text waited for is set by the failed first run.
    ZM_WAIT_FOR(idle() && driver->panes().status->text() == QStringLiteral("Resistance Error"), kRunTimeoutMs);
    // The modules are put in while the worker rests.
    for (int ch = 0; ch < 10; ++ch) model->setModule(ch, modules[static_cast<std::size_t>(ch)]);

    PressDuringToolSwitch press(*driver);
    // Triggering None makes the worker switch its auxiliary output, and the observer presses
    // Measure during that switch.
    driver->limits().toolsMenu().item(Tool::None)->trigger();
    ZM_WAIT_FOR(press.pressed, kRunTimeoutMs);
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    // Column 5 of channel 1 fills with the first polarity's results.
    ZM_WAIT_FOR(!w().grid->cellText(5, 1).isEmpty(), 20000);
    EXPECT_EQ(press.captionAtFirstResults, QStringLiteral("Cancel Measure"));
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    // Column 7 on every channel shows the run went through to the end.
    for (int ch = 0; ch < 10; ++ch) EXPECT_FALSE(w().grid->cellText(7, ch + 1).isEmpty()) << ch;
    EXPECT_EQ(commandCount("ht 0"), 2) << "start-up and the switch";
}

TEST_F(MainWindowTest, AMeasuringTimeTooShortToAnalyseIsRefusedWithAMessage) {
    open();
    // Eight seconds at 1000 ms give nine samples; the fit needs ten.
    setParameters(10, 8, 1000);
    QString message;
    // A repeating 10 ms timer answers whichever message box is modal, since pressMeasure stays
    // inside the box's loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    closer.start(10);
    pressMeasure();
    closer.stop();
    // The message names the 9 s the settings give.
    EXPECT_TRUE(message.contains(QStringLiteral("9 s"))) << message.toStdString();
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Measure"));
    EXPECT_TRUE(w().grid->isEnabled());
    // The refused press must leave no Measure command set.
    EXPECT_NE(driver->presenter().runCommand(), RunCommand::Measure);

    // Resistance Mode measures no transient: any time will do.
    form->menus().resistanceMode->setChecked(true);
    // Zero seconds is still accepted in resistance mode.
    w().measuringTimeEdit->setValue(0);
    pressMeasure();
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    EXPECT_FALSE(w().grid->cellText(1, 1).isEmpty());
}

TEST_F(MainWindowTest, AmbientLabelShowsADashUntilTheFirstReading) {
    open();
    // The label shows a dash until a first ambient reading arrives.
    EXPECT_EQ(w().tamLabel->text(), QStringLiteral("Ambient T [°C] = \u2014"));
    form->menus().resistanceMode->setChecked(true);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    EXPECT_EQ(w().tamLabel->text(), QStringLiteral("Ambient T [°C] = 23.4"));
}

TEST_F(MainWindowTest, TimeConstantsStoppedAtTheMeasuringTimeAreNotedAndALongerTimeAdvised) {
    for (int ch = 0; ch < 10; ++ch) {
        ZMeterSimulator::Module m = model->module(ch);
        // All ten channels get 1.5 Ω.
        m.resistanceOhm = 1.5;
        // Far from settled after one second; the current makes the voltage
        // large enough to pass as a sample all the same.
        if (ch < 5) m.timeConstantS = 10.0;
        model->setModule(ch, m);
    }
    open();
    // A current of 80 for 1 s at a 20 ms step.
    setParameters(80, 1, 20);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    for (int ch = 0; ch < 10; ++ch) {
        const bool slow = ch < 5;
        for (int column : {8, 9, 10}) {
            // Notes appear in columns 8 to 10 on exactly the five slow channels, and those cells
            // still carry figures.
            EXPECT_EQ(w().grid->cellNote(column, ch + 1).isEmpty(), !slow) << ch << "," << column;
            EXPECT_FALSE(w().grid->cellText(column, ch + 1).isEmpty()) << ch << "," << column;
        }
        // No notes appear in the other checked columns on any channel.
        for (int column : {1, 2, 5, 7}) EXPECT_TRUE(w().grid->cellNote(column, ch + 1).isEmpty());
    }
    EXPECT_EQ(w().grid->cellText(8, 1), QStringLiteral("1.00"));
    // The status pane shows the advice to use a longer time.
    EXPECT_EQ(driver->panes().status->text(), QString::fromLatin1(kLongerTimeAdvice));

    // The next run starts without the advice and the notes.
    form->menus().resistanceMode->setChecked(true);
    pressMeasure();
    // The notes are cleared at the press, before the new run ends.
    EXPECT_FALSE(w().grid->hasNotes());
    EXPECT_NE(driver->panes().status->text(), QString::fromLatin1(kLongerTimeAdvice));
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
}

TEST_F(MainWindowTest, ResistanceModeIsSignedBesideTheModeTextAndThePresetsHaveAButton) {
    open(false);
    CoolerStrip* strip = driver->cooler().strip();
    QLabel* sign = strip->resistanceModeLabel();
    // The sign stays hidden until resistance mode is on.
    EXPECT_FALSE(sign->isVisible());
    form->menus().resistanceMode->trigger();
    EXPECT_TRUE(sign->isVisible());
    EXPECT_EQ(sign->text(), QStringLiteral("Resistance Mode"));
    // On the mode text's line, right of it.
    const QRect mode = strip->modeLabel()->geometry();
    const QRect signRect = sign->geometry();
    // The sign is right of the mode label, with the two centres within 4 px vertically.
    EXPECT_GT(signRect.left(), mode.right());
    EXPECT_LT(std::abs(signRect.center().y() - mode.center().y()), 4);
    form->menus().resistanceMode->trigger();
    EXPECT_FALSE(sign->isVisible());

    // The preset button opens the strip's popup of three items; item 1 sets 30 °C and item 0 sets
    // 20 °C.
    QToolButton* presets = strip->refTPresetButton();
    ASSERT_TRUE(presets->isVisible());
    ASSERT_EQ(presets->menu(), strip->refTPopup());
    const QList<QAction*> items = presets->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    items[1]->trigger();
    EXPECT_DOUBLE_EQ(strip->refT(), 30.0);
    items[0]->trigger();
    EXPECT_DOUBLE_EQ(strip->refT(), 20.0);
}

TEST_F(MainWindowTest, EveryCoolerModeKeepsTheDesignedWindowSize) {
    open(false);
    const QSize singleStage = form->size();
    // Single stage is 1000 px wide and less than 632 px high.
    EXPECT_EQ(singleStage.width(), 1000);
    EXPECT_LT(singleStage.height(), 632);
    HeatSinkPanel* panel = driver->cooler().heatSinkPanel();
    // The sequence enters each mode from different modes, so that a size carried over from the
    // previous mode would show.
    struct Step {
        CoolerMode mode;
        bool panel;
    } const steps[] = {{CoolerMode::SingleStageHeatSink, true},
                       {CoolerMode::SingleStage, false},
                       {CoolerMode::TwoStage, false},
                       {CoolerMode::SingleStageHeatSink, true},
                       {CoolerMode::TwoStage, false}};
    for (const Step& step : steps) {
        driver->cooler().menus()->modeItem(step.mode)->trigger();
        // Lets pending layout and resize events settle before the size is read.
        QApplication::processEvents();
        EXPECT_EQ(panel->isVisible(), step.panel) << coolerModeCode(step.mode);
        // The heat-sink mode is 1000 by 632; the other modes are back to the single-stage size.
        EXPECT_EQ(form->size(), step.panel ? QSize(1000, 632) : singleStage) << coolerModeCode(step.mode);
        if (!step.panel) continue;
        // The fields keep their own widths in the wide panel.
        for (QDoubleSpinBox* field : {panel->sa(), panel->sb(), panel->sl()})
            EXPECT_LT(field->width(), 100) << field->objectName().toStdString();
        EXPECT_LT(panel->ks()->width(), 140);
        // The apply button stands more than 10 px right of the ks field.
        EXPECT_GT(panel->applyButton()->x(), panel->ks()->geometry().right() + 10);
    }
}

TEST_F(MainWindowTest, ProgressPaneCountsTheWholeRunInSecondsWithThePhaseInWords) {
    for (int ch = 0; ch < 10; ++ch) {
        ZMeterSimulator::Module m = model->module(ch);
        m.timeConstantS = 0.5;  // a wait of about 3 s between the polarities
        model->setModule(ch, m);
    }
    // The fan is chosen before the instrument is found, so its output is set
    // by the scan, not by a switch that a quick Measure would race.
    open(false);
    // The fan's 2 s timer is set before the fan tool is chosen.
    driver->limits().selector().timers().fanSec = 2;
    driver->limits().toolsMenu().item(Tool::Fan)->trigger();
    backend->attach(model);
    form->menus().rescanDevice->trigger();
    ZM_WAIT_FOR(driver->device().connected(), kRunTimeoutMs);
    setParameters(10, 2, 20);
    // The recorder is created just before the press, so its readings cover only this run.
    ProgressRecorder recorder(*driver);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    const std::vector<ProgressRecorder::Seen>& seen = recorder.seen;
    ASSERT_FALSE(seen.empty());

    // Collapses consecutive equal phases, keeping the order in which they appeared.
    QStringList phases;
    for (const auto& s : seen)
        if (phases.isEmpty() || phases.back() != s.phase) phases << s.phase;
    EXPECT_EQ(phases, (QStringList{QStringLiteral("Fan stabilisation"), QStringLiteral("Polarity 1"),
                                   QStringLiteral("Wait between polarities"), QStringLiteral("Polarity 2")}));
    // The bar counts milliseconds of the whole run: fan 2 s, two polarities
    // of 101 samples, and the wait once known.
    EXPECT_EQ(seen.front().maximum, 2000 + 2 * 2020);
    // The wait as the presenter computed it; the final maximum adds it in milliseconds, within 1
    // ms.
    const double waitS = driver->presenter().expectedWaitSeconds();
    EXPECT_GT(waitS, 1.0);
    EXPECT_NEAR(seen.back().maximum, 2000 + 2 * 2020 + waitS * 1000, 1.0);
    // The bar value never drops across readings, and the remaining seconds only fall within one
    // phase.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].value, seen[i - 1].value) << "the bar never goes back, " << i;
        if (seen[i].phase == seen[i - 1].phase) {
            EXPECT_LE(seen[i].remaining, seen[i - 1].remaining) << seen[i].phase.toStdString() << " " << i;
        }
    }
    // In the wait the remaining time holds the wait and the second polarity.
    for (const auto& s : seen)
        if (s.phase == QStringLiteral("Wait between polarities") && !s.countdown.isEmpty()) {
            // The third word of "Waiting for N ..." is N. The check amounts to remaining ≥ N + 1.
            EXPECT_GE(s.remaining + 1, s.countdown.split(' ')[2].toInt() + 2) << s.countdown.toStdString();
        }
    EXPECT_FALSE(driver->panes().progress->isVisible());
}

TEST_F(MainWindowTest, AutoAddAddsABlockAndClosingWritesTheHistory) {
    // The run uses its own user folder, so the history file written at close can be counted.
    ASSERT_NO_FATAL_FAILURE(useUserFolder(QStringLiteral("zm-app-history-")));
    open();
    ASSERT_TRUE(driver->device().connected());
    form->menus().resistanceMode->setChecked(true);
    form->menus().autoAddHistory->setChecked(false);  // on by default in a new user folder
    pressMeasure();  // without "Auto Add to History": nothing added
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    // A run that is not added leaves the table saved.
    EXPECT_TRUE(form->history().table().isSaved());
    const int rowsBefore = form->history().table().rowCount();

    form->menus().autoAddHistory->setChecked(true);
    pressMeasure();
    // The history hook is the worker's last report of a run.
    ZM_WAIT_FOR(form->history().table().rowCount() >= rowsBefore + 10, kRunTimeoutMs);
    // Adding rows leaves the table unsaved until the window closes.
    EXPECT_FALSE(form->history().table().isSaved());
    // Closing writes the history, giving exactly one .txt file in the history folder.
    closeWindow();
    const QStringList written = QDir(folder + QStringLiteral("/history")).entryList({QStringLiteral("*.txt")});
    EXPECT_EQ(written.size(), 1);
}
