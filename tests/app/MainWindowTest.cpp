// The main window against the simulated Z-meter: device scan, full run,
// cancel, resistance mode, channel selection and closing during a run.
#include "WaitFor.h"
#include "app/cooler/CoolerStrip.h"
#include "app/main/CoolerBinding.h"
#include "history/HistoryTable.h"
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

#include "ScaledClock.h"
#include "app/history/MainHistory.h"
#include "app/main/DeviceSession.h"
#include "app/main/TMainForm.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/TraceChart.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/USBThread.h"

using namespace zm;
using namespace zm::app;
using device::ZMeterSimulator;

namespace {

constexpr int kRunTimeoutMs = 60000;

// Which grid columns hold text, per channel row, at a moment of the run.
struct Snapshot {
    std::array<std::array<bool, 12>, 10> filled{};
    bool has(int channel, int column) const { return filled[channel][column]; }
};

class SnapshotView final : public RunView {
public:
    // Registered for its own lifetime only: the worker may still report
    // after a test body ends.
    SnapshotView(RunPresenter& presenter, ChannelGrid& grid) : presenter_(presenter), grid_(grid) {
        presenter_.addView(this);
    }
    ~SnapshotView() override { presenter_.removeView(this); }
    void resistancesChanged() override { afterResistances.push_back(take()); }
    void resultsChanged(int polarity) override { afterPolarity[polarity].push_back(take()); }
    std::vector<Snapshot> afterResistances;
    std::array<std::vector<Snapshot>, 2> afterPolarity;

private:
    RunPresenter& presenter_;
    Snapshot take() const {
        Snapshot s;
        for (int ch = 0; ch < 10; ++ch)
            for (int c = 1; c < 12; ++c) s.filled[ch][c] = !grid_.cellText(c, ch + 1).isEmpty();
        return s;
    }
    ChannelGrid& grid_;
};

}  // namespace

class MainWindowTest : public ::testing::Test {
protected:
    ScaledClock clock{10.0};
    std::shared_ptr<device::SimulatedBackend> backend = std::make_shared<device::SimulatedBackend>(clock);
    std::shared_ptr<ZMeterSimulator> model = std::make_shared<ZMeterSimulator>();
    std::unique_ptr<TMainForm> form;

    void SetUp() override {
        for (int ch = 0; ch < 10; ++ch) {
            ZMeterSimulator::Module m;
            m.resistanceOhm = 1.5 + 0.1 * ch;
            m.timeConstantS = 0.2 + 0.02 * ch;
            model->setModule(ch, m);
        }
    }
    void TearDown() override {
        if (form) form->close();
    }
    void open(bool attach = true) {
        if (attach) backend->attach(model);
        form = std::make_unique<TMainForm>(AppContext{backend, &clock, NumberFormat::invariant(), {}});
        form->setCancelConfirmation([] { return true; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    const MainFormWidgets& w() { return form->widgets(); }
    void setParameters(int current, int seconds, int stepMs) {
        w().curEdit->setValue(current);
        w().timeMEdit->setValue(seconds);
        w().timeStepEdit->setValue(stepMs);
    }
    // The Measure caption comes back with the final state; the run flags
    // are reported right after it.
    bool idle() {
        return w().measureBtn->text() == QStringLiteral("Measure") && !form->presenter().resultsInProgress();
    }
    void pressMeasure() { QTest::mouseClick(w().measureBtn, Qt::LeftButton); }
    int commandCount(const std::string& command) {
        const auto& log = model->commandLog();
        return static_cast<int>(std::count(log.begin(), log.end(), command));
    }
};

TEST_F(MainWindowTest, StartWithoutInstrumentThenRescan) {
    open(false);
    EXPECT_EQ(form->panes().device->text(), QStringLiteral("Not Found"));
    EXPECT_EQ(form->panes().device->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(w().measureBtn->isEnabled());
    EXPECT_FALSE(form->session().connected());

    backend->attach(model);
    form->menus().rescanDevice->trigger();
    ASSERT_TRUE(form->session().connected());
    EXPECT_TRUE(form->panes().device->text().startsWith(QStringLiteral("Device: ")));
    EXPECT_TRUE(form->panes().device->text().endsWith(QStringLiteral(" found")));
    EXPECT_GT(form->panes().device->text().size(), QStringLiteral("Device:  found").size());
    EXPECT_NE(form->panes().device->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(w().measureBtn->isEnabled());

    // While connected a rescan opens nothing.
    const int opens = backend->openCount(model->description());
    form->menus().rescanDevice->trigger();
    EXPECT_EQ(backend->openCount(model->description()), opens);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("R - Adide ZA v. ")));
}

TEST_F(MainWindowTest, FullRunFillsResistanceThenMinusThenTheRest) {
    ZMeterSimulator::Module open;
    open.connection = ZMeterSimulator::Connection::Open;
    model->setModule(0, open);  // channel 1 absent: the selection moves to channel 2
    this->open();
    SnapshotView snapshots(form->presenter(), *w().grid);
    setParameters(10, 2, 20);
    pressMeasure();
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    EXPECT_FALSE(w().grid->isEnabled());
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    EXPECT_TRUE(w().grid->isEnabled());

    ASSERT_FALSE(snapshots.afterResistances.empty());
    const Snapshot& r = snapshots.afterResistances.back();
    ASSERT_EQ(snapshots.afterPolarity[0].size(), 1u);
    ASSERT_EQ(snapshots.afterPolarity[1].size(), 1u);
    const Snapshot& minus = snapshots.afterPolarity[0][0];
    const Snapshot& all = snapshots.afterPolarity[1][0];
    for (int ch = 1; ch < 10; ++ch) {
        EXPECT_TRUE(r.has(ch, 1)) << ch;
        for (int c = 2; c <= 11; ++c) EXPECT_FALSE(r.has(ch, c)) << ch << "," << c;
        for (int c : {1, 2, 5, 8}) EXPECT_TRUE(minus.has(ch, c)) << ch << "," << c;
        for (int c : {3, 4, 6, 7, 9, 10, 11}) EXPECT_FALSE(minus.has(ch, c)) << ch << "," << c;
        for (int c = 1; c <= 10; ++c) EXPECT_TRUE(all.has(ch, c)) << ch << "," << c;
        EXPECT_FALSE(all.has(ch, 11)) << "no polarity check, no column 11";
    }
    EXPECT_TRUE(w().grid->errorMark(0));
    EXPECT_FALSE(w().grid->errorMark(1));
    EXPECT_EQ(w().grid->selectedChannel(), 1);
    // N + 1 samples of each polarity, then the fitted curves.
    EXPECT_EQ(w().chart->series(0).size(), 101u);
    EXPECT_EQ(w().chart->series(1).size(), 101u);
    EXPECT_EQ(w().chart->series(2).size(), 100u);
    EXPECT_EQ(w().chart->series(3).size(), 100u);
    EXPECT_EQ(w().chart->bottomMax(), 100);
    EXPECT_TRUE(w().tamLabel->text().startsWith(QStringLiteral("Ambient T [°C] = 23.4")));
    EXPECT_EQ(form->panes().time->text(), QString());
    EXPECT_FALSE(form->panes().progress->isVisible());
}

TEST_F(MainWindowTest, AddToHistoryByHandKeepsTheCorrectionsInForce) {
    open();
    setParameters(10, 2, 20);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    const int rowsBefore = form->history().table().rowCount();

    form->correctionState().choice = CorrectionChoice::Manual;
    form->correctionState().operand = ManualOperand::Multiplication;
    form->correctionState().manualCoefficient = 1.5;
    form->addRunToHistory();

    const HistoryTable& table = form->history().table();
    ASSERT_GE(table.rowCount(), rowsBefore + 10);  // a title and ten channels (a blank row may take the title)
    const int title = table.rowCount() - 11;
    EXPECT_EQ(table.cell(1, title).rfind("#" + form->cooler().strip()->typeText().toStdString(), 0), 0u);
    for (int ch = 0; ch < 10; ++ch) {
        const int row = title + 1 + ch;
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
    ZM_WAIT_FOR(form->panes().time->text().startsWith(QStringLiteral("Waiting for ")), kRunTimeoutMs);
    EXPECT_TRUE(form->panes().progress->isVisible());
    bool asked = false;
    form->setCancelConfirmation([&] {
        asked = true;
        return false;  // "No" changes nothing
    });
    pressMeasure();
    EXPECT_TRUE(asked);
    EXPECT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
    form->setCancelConfirmation([] { return true; });
    pressMeasure();
    ZM_WAIT_FOR(idle(), 5000);  // far less than the wait
    ZM_WAIT_FOR(form->panes().time->text() == QString(), 5000);
    EXPECT_EQ(commandCount("go"), 1);
    EXPECT_EQ(model->commandLog().back(), "st");
    for (int ch = 0; ch < 10; ++ch) {
        EXPECT_FALSE(w().grid->cellText(2, ch + 1).isEmpty());
        EXPECT_TRUE(w().grid->cellText(3, ch + 1).isEmpty());
    }
}

TEST_F(MainWindowTest, ResistanceModeMeasuresOnlyResistances) {
    open();
    form->menus().resistanceMode->setChecked(true);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    for (const char* c : {"di 0", "di 1", "go"}) EXPECT_EQ(commandCount(c), 0) << c;
    EXPECT_EQ(commandCount("gr"), 1);
    for (int ch = 0; ch < 10; ++ch) {
        EXPECT_FALSE(w().grid->cellText(1, ch + 1).isEmpty());
        EXPECT_TRUE(w().grid->cellText(2, ch + 1).isEmpty());
    }
}

TEST_F(MainWindowTest, ClickOnRowFiveAfterARunShowsChannelFivesTraces) {
    open();
    setParameters(10, 1, 20);
    pressMeasure();
    ZM_WAIT_FOR(idle(), kRunTimeoutMs);
    // Header and number column clicks select nothing.
    QTest::mouseClick(w().grid, Qt::LeftButton, {}, w().grid->cellRect(3, 0).center());
    EXPECT_EQ(w().grid->selectedChannel(), 0);
    const auto logBefore = model->commandLog().size();
    QTest::mouseClick(w().grid, Qt::LeftButton, {}, w().grid->cellRect(4, 5).center());
    EXPECT_EQ(w().grid->selectedChannel(), 4);
    ZM_WAIT_FOR(form->presenter().runCommand() == run::kFinished && w().chart->series(0).size() == 50u,
                             kRunTimeoutMs);
    const auto& store = form->session().worker()->data().store[4];
    for (std::size_t i = 0; i < 50; ++i) {
        ASSERT_EQ(w().chart->series(0)[i], store.ua[0][i]) << i;
        ASSERT_EQ(w().chart->series(1)[i], store.ua[1][i]) << i;
    }
    EXPECT_EQ(model->commandLog().size(), logBefore) << "a redraw talks to nobody";
}

TEST_F(MainWindowTest, ClosingDuringARunStopsTheWorkerFirst) {
    open();
    setParameters(10, 600, 20);
    pressMeasure();
    ZM_WAIT_FOR(w().chart->series(0).size() > 20, kRunTimeoutMs);
    EXPECT_TRUE(model->streaming());
    form->close();
    EXPECT_FALSE(form->session().connected());
    EXPECT_FALSE(backend->isOpen(model->description()));
    EXPECT_FALSE(model->streaming());
    EXPECT_EQ(model->commandLog().back(), "st");
}

TEST(MainWindowHistory, AutoAddAddsABlockAndClosingWritesIt) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);
    backend->attach(std::make_shared<ZMeterSimulator>());
    const QString folder = QDir::tempPath() + QStringLiteral("/zm-app-history-") +
                           QString::number(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TMainForm form(AppContext{backend, &clock, NumberFormat::invariant(), folder.toStdString()});
        form.show();
        form.menus().resistanceMode->setChecked(true);
        form.menus().autoAddHistory->setChecked(false);  // on by default in a new user folder
        form.MeasureBtnClick();  // without "Auto Add to History": nothing added
        ZM_WAIT_FOR(form.widgets().measureBtn->text() == QStringLiteral("Measure"), kRunTimeoutMs);
        EXPECT_TRUE(form.history().table().isSaved());
        const int rowsBefore = form.history().table().rowCount();

        form.menus().autoAddHistory->setChecked(true);
        form.MeasureBtnClick();
        // The history hook is the worker's last report of a run.
        ZM_WAIT_FOR(form.history().table().rowCount() >= rowsBefore + 10, kRunTimeoutMs);
        EXPECT_FALSE(form.history().table().isSaved());
        form.close();
    }
    const QStringList written = QDir(folder + QStringLiteral("/history")).entryList({QStringLiteral("*.txt")});
    EXPECT_EQ(written.size(), 1);
    QDir(folder).removeRecursively();
}
