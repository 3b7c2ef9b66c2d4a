// The set-point run in the program: the simulated Z-meter on the simulated
// thermostat, Measure with the fan tool, three set points on five channels
// with "Auto Add to History", the report; and Cancel.
#include "device/sim/SimulatedBench.h"
#include "setpoint/SetPointRun.h"
#include "thermostat/ThermostatLink.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "ThermostatInUse.h"
#include "app/WaitFor.h"
#include "app/cooler/CoolerStrip.h"
#include "app/main/CoolerBinding.h"
#include "app/main/AppWindows.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"
#include "app/tools/ToolsMenu.h"
#include "app/report/ReportWindow.h"
#include "app/thermostat/SetPointRunWindow.h"
#include "app/thermostat/ThermostatBinding.h"
#include "setpointlink/ThermostatController.h"
#include "support/MainWindowDriver.h"
#include "settings/IniFile.h"
#include "app/main/RunArchive.h"
#include "results/SqliteResultsStore.h"

#include <set>

namespace zm::app {
namespace {

constexpr double kScale = 25.0;

// Notes the worker's last report of a completed measurement.
class LastReportSeen final : public RunSessionObserver {
public:
    explicit LastReportSeen(RunSession& session) : session_(session) { session_.addObserver(this); }
    ~LastReportSeen() override { session_.removeObserver(this); }
    void historyStepPassed() override { seen = true; }
    bool seen = false;

private:
    RunSession& session_;
};

class SetPointSweepTest : public ::testing::Test {
protected:
    ScaledClock clock{kScale};
    std::shared_ptr<device::ZMeterSimulator> zmeter = std::make_shared<device::ZMeterSimulator>();
    device::SimulatedBench bench;
    QTemporaryDir folder;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<MainWindowDriver> driver;
    ThermostatBinding* binding = nullptr;
    int questions = 0;
    bool answer = true;

    void SetUp() override {
        // Modules on channels 5 to 9 only.
        for (int ch = 0; ch < 10; ++ch) {
            device::ZMeterSimulator::Module m;
            m.resistanceOhm = 1.5 + 0.1 * ch;
            m.timeConstantS = 0.2 + 0.02 * ch;
            if (ch < 4 || ch > 8) m.connection = device::ZMeterSimulator::Connection::Open;
            zmeter->setModule(ch, m);
        }
        bench = device::makeSimulatedBench(clock, 1.0, zmeter);
    }
    void TearDown() override {
        if (windows) windows->mainWindow->close();
    }

    // `fileName`: the settings file as spelled on the disk; the program
    // finds it whatever the case of its letters.
    void open(const std::string& setPoints, const QString& fileName = QStringLiteral("Parameters.ini")) {
        std::ofstream(folder.filePath(fileName).toStdString())
            << "[General]\nAutoAddHistory=1\n[Parameters]\nActiveTool=2\nIcur=10\nTmeas=2\nT=20\n"
               "Timer_Setpoint_Sec=30\nTimer_Fan_Sec=8\n[KT8800]\nEnabled=1\n[SetPoints]\n"
            << setPoints;
        AppContext context{bench.backend, &clock, NumberFormat::invariant(), folder.path().toStdString(), kScale};
        windows = std::make_unique<AppWindows>(AppWindows::create(std::move(context)));
        driver = std::make_unique<MainWindowDriver>(*windows->mainWindow);
        driver->answerCancelQuestion([] { return true; });
        ASSERT_NO_FATAL_FAILURE(openWithThermostatInUse(*windows, binding));
        ASSERT_TRUE(driver->device().connected());
        binding->setQuestions(
            [this](const QString&) {
                ++questions;
                return answer;
            },
            [] { return false; });
        ZM_WAIT_FOR(windows->setPointRunWindow->isVisible(), 5000);
    }
    QPushButton* measure() { return driver->widgets().measureBtn; }
    QPushButton* cancel() { return windows->setPointRunWindow->cancelButton(); }
    setpoint::SetPointRun& run() { return binding->run(); }
    setpoint::ThermostatController& controller() { return *binding->thermostat(); }
    int commandCount(const std::string& command) {
        const auto all = bench.thermostat->commands();
        return static_cast<int>(std::count(all.begin(), all.end(), command));
    }
};

TEST_F(SetPointSweepTest, ThreeSetPointsOnFiveChannelsGiveFiveSeriesOfThreePointsAndAReport) {
    open("S1=25\nS2=30\nS3=35\n");
    // The operator's reference temperature, which the run follows the
    // ambient away from.
    windows->mainWindow->cooler().strip()->setRefT(22.5);
    EXPECT_TRUE(measure()->isEnabled());
    QTest::mouseClick(measure(), Qt::LeftButton);
    ASSERT_TRUE(run().active());
    EXPECT_FALSE(measure()->isEnabled());
    EXPECT_TRUE(cancel()->isEnabled());
    EXPECT_FALSE(windows->setPointRunWindow->reportButton()->isEnabled());

    // Measure stays disabled while the run goes on, through its measurements;
    // each of them starts as Measure does, with the progress pane.
    bool measureEnabledDuringRun = false;
    bool progressShownWhileMeasuring = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (run().active() && measure()->isEnabled()) measureEnabledDuringRun = true;
        if (driver->session().runInProgress() && driver->panes().progress->isVisible())
            progressShownWhileMeasuring = true;
    });
    watch.start(20);
    ZM_WAIT_FOR(!run().active(), 240000);
    watch.stop();
    EXPECT_FALSE(measureEnabledDuringRun);
    EXPECT_TRUE(progressShownWhileMeasuring);
    EXPECT_TRUE(measure()->isEnabled());

    // Every row measured.
    const auto& rows = run().table().rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_TRUE(row.measured) << row.setPoint;
    // After the last set point the regulation is stopped; the last
    // measurement's channels reach the results with its history rows.
    ZM_WAIT_FOR(commandCount("06 0") >= 1, 5000);
    ZM_WAIT_FOR(run().results().rows().size() == 15u, 5000);
    // The run is over: the operator's reference temperature is back.
    EXPECT_DOUBLE_EQ(windows->mainWindow->cooler().strip()->refT(), 22.5);
    EXPECT_DOUBLE_EQ(driver->correctionInputs().referenceC, 22.5);

    const setpoint::ReportData data = setpoint::reportData(run().results());
    ASSERT_EQ(data.series.size(), 5u);
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        const auto& s = data.series[i];
        EXPECT_EQ(s.channel, static_cast<int>(i) + 5);
        ASSERT_EQ(s.TSet.size(), 3u) << "channel " << s.channel;
        // Measured at the thermostat's temperature: one TSet per set point.
        EXPECT_NEAR(s.TSet[0], 25.0, 0.6);
        EXPECT_NEAR(s.TSet[1], 30.0, 0.6);
        EXPECT_NEAR(s.TSet[2], 35.0, 0.6);
        EXPECT_GT(s.R[0], 1.0);
    }

    ASSERT_TRUE(windows->setPointRunWindow->reportButton()->isEnabled());
    QTest::mouseClick(windows->setPointRunWindow->reportButton(), Qt::LeftButton);
    ReportWindow* report = binding->reportWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    const QString pdf = folder.filePath("report.pdf");
    const QString xlsx = folder.filePath("report.xlsx");
    report->setAskPath([&](const QString&, const QString&, const QString& suffix) {
        return suffix == QStringLiteral("pdf") ? pdf : xlsx;
    });
    EXPECT_TRUE(report->exportPdf()) << report->statusText().toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
    EXPECT_TRUE(report->exportWorkbook()) << report->statusText().toStdString();
    EXPECT_TRUE(QFileInfo(xlsx).size() > 1000);
}

// The results database keeps each measurement of the run with its set point
// and an id shared by the run's measurements.
TEST_F(SetPointSweepTest, EachMeasurementIsStoredWithItsSetPointAndTheRunsSharedId) {
    open("S1=25\nS2=30\n");
    QTest::mouseClick(measure(), Qt::LeftButton);
    ASSERT_TRUE(run().active());
    ZM_WAIT_FOR(!run().active(), 240000);
    windows->mainWindow->archive().waitUntilWritten();

    auto store = SqliteResultsStore::open(folder.filePath(QStringLiteral("results.sqlite")).toStdString());
    ASSERT_TRUE(store) << store.error();
    const auto modules = store.value()->listModules(ModuleFilter{});
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules.value().size(), 10u);  // two measurements of five modules
    std::set<std::string> runIds;
    for (const ModuleListing& m : modules.value()) runIds.insert(m.runId);
    ASSERT_EQ(runIds.size(), 2u);
    std::set<double> setPoints;
    std::set<std::string> sweepIds;
    for (const std::string& id : runIds) {
        const auto found = store.value()->findRun(id);
        ASSERT_TRUE(found && found.value());
        const StoredRun& stored = *found.value();
        ASSERT_TRUE(stored.setPoint.has_value());
        setPoints.insert(*stored.setPoint);
        ASSERT_TRUE(stored.sweepId.has_value());
        sweepIds.insert(*stored.sweepId);
        EXPECT_EQ(stored.tool, "Fan");
    }
    EXPECT_EQ(setPoints, (std::set<double>{25.0, 30.0}));
    EXPECT_EQ(sweepIds.size(), 1u);
}

// Another tool while the thermostat is in use takes it out of use at once;
// the file then holds the new tool with it, before any exit (a program
// killed now must not start again with the fan and the thermostat off).
TEST_F(SetPointSweepTest, AnotherToolIsSavedTogetherWithTheThermostatTakenOutOfUse) {
    open("S1=25\n");
    ASSERT_TRUE(windows->mainWindow->runSession().thermostatInUse());
    driver->limits().toolsMenu().item(Tool::None)->trigger();
    EXPECT_FALSE(windows->propertiesWindow->enabledTicked());
    const IniDocument saved = IniFile(folder.filePath("Parameters.ini").toStdString()).load();
    EXPECT_EQ(saved.value("Parameters", "ActiveTool"), "0");
    EXPECT_EQ(saved.value("KT8800", "Enabled"), "0");
}

TEST_F(SetPointSweepTest, ThePropertiesWindowReadsTheSettingsFileTheMainWindowReads) {
    open("S1=25\nS2=30\n", QStringLiteral("parameters.ini"));
    EXPECT_EQ(windows->mainWindow->runSession().activeTool(), Tool::Fan) << "the main window read the file";
    const auto& rows = binding->thermostat()->table().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].setPoint, 25.0);
    EXPECT_EQ(rows[1].setPoint, 30.0);
}

TEST_F(SetPointSweepTest, CancelDuringTheApproachStopsTheThermostatKeepsTheRowsAndHandlesNoEventsMeanwhile) {
    open("S1=60\nS2=70\n");
    QTest::mouseClick(measure(), Qt::LeftButton);
    ASSERT_TRUE(run().active());
    ZM_WAIT_FOR(bench.thermostat->running(), 10000);
    ZM_WAIT_FOR(run().table().rows()[0].startDistanceMilli > 0, 10000);
    const auto rowsBefore = run().table().rows();
    const int stopsBefore = commandCount("06 0");

    // An event waiting when Cancel is pressed must still wait when the
    // press has been handled: nothing is served inside it.
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    QTest::mouseClick(cancel(), Qt::LeftButton);
    EXPECT_FALSE(served);
    EXPECT_FALSE(run().active());
    EXPECT_EQ(questions, 0);  // no measurement to ask about
    EXPECT_FALSE(cancel()->isEnabled());
    EXPECT_TRUE(measure()->isEnabled());
    // A second press while Cancel is held does nothing.
    cancel()->click();
    ZM_WAIT_FOR(served, 1000);

    ZM_WAIT_FOR(commandCount("06 0") > stopsBefore, 5000);
    ZM_WAIT_FOR(!bench.thermostat->running(), 5000);
    EXPECT_EQ(run().table().rows()[0].startDistanceMilli, rowsBefore[0].startDistanceMilli);
    EXPECT_FALSE(run().table().rows()[0].measurementStarted);
    // The hold ends by itself; then Cancel follows the regulation: off.
    EXPECT_TRUE(windows->setPointRunWindow->holdsMainWindow());
    ZM_WAIT_FOR(!windows->setPointRunWindow->holdsMainWindow(), kCancelHoldMs + 5000);
    EXPECT_FALSE(cancel()->isEnabled());

    // The next Measure starts a new run from the first row.
    QTest::mouseClick(measure(), Qt::LeftButton);
    EXPECT_TRUE(run().active());
    EXPECT_EQ(run().table().current(), std::optional<std::size_t>(0));
    cancel()->click();
}

// A fault in the status word while the run approaches its set point stops
// the run and the thermostat, and a box names the fault.
TEST_F(SetPointSweepTest, AThermostatFaultStopsTheRunWithAMessage) {
    open("S1=60\nS2=70\n");
    QStringList notices;
    binding->setNotice([&](const QString& text) { notices << text; });
    QTest::mouseClick(measure(), Qt::LeftButton);
    ASSERT_TRUE(run().active());
    ZM_WAIT_FOR(bench.thermostat->running(), 10000);
    bench.thermostat->setFaultBits(0x08);
    ZM_WAIT_FOR(!run().active(), 10000);
    ZM_WAIT_FOR(!notices.isEmpty(), 5000);
    EXPECT_EQ(notices, QStringList{QStringLiteral("The thermostat reports fault 0x0008: fault.\n"
                                                  "The set-point run was stopped and the thermostat switched off.")});
    ZM_WAIT_FOR(!bench.thermostat->running(), 5000);
    EXPECT_EQ(commandCount("08 70.00"), 0);
    EXPECT_FALSE(run().table().rows()[0].measurementStarted);
    EXPECT_TRUE(measure()->isEnabled());
}

// Set points stored in the settings are checked against the work range the
// thermostat reported (-40 to 90 °C) when Measure would start the run.
TEST_F(SetPointSweepTest, StoredSetPointsOutsideTheWorkRangeStartNoRun) {
    open("S1=30\nS2=95\n");
    ZM_WAIT_FOR(binding->thermostat()->snapshot().workRangeKnown, 5000);
    QStringList notices;
    binding->setNotice([&](const QString& text) { notices << text; });
    QTest::mouseClick(measure(), Qt::LeftButton);
    EXPECT_FALSE(run().active());
    EXPECT_EQ(notices, QStringList{QString::fromUtf8("Setpoints outside the thermostat's work range: 95.00 \xC2\xB0" "C.\n"
                                                     "Work range between -40.00 and 90.00 \xC2\xB0" "C. No setpoint was sent.")});
    // Every set point goes through the controller, which notes it at once.
    EXPECT_EQ(controller().snapshot().requestedSetPoint, std::nullopt);
    EXPECT_EQ(controller().snapshot().setPointExchange, setpoint::SetPointExchange::None);
    EXPECT_EQ(commandCount("08 30.00"), 0);
    EXPECT_EQ(commandCount("08 95.00"), 0);
    EXPECT_EQ(commandCount("06 1"), 0);
    EXPECT_TRUE(measure()->isEnabled());
}

TEST_F(SetPointSweepTest, CancelDuringAMeasurementAsksAndNoSetPointFollows) {
    open("S1=25\nS2=26\n");
    answer = false;  // the measurement runs to its end
    LastReportSeen lastReport(windows->mainWindow->runSession());
    QTest::mouseClick(measure(), Qt::LeftButton);
    ZM_WAIT_FOR(measure()->text() == QStringLiteral("Cancel Measure"), 120000);
    QTest::mouseClick(cancel(), Qt::LeftButton);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(run().active());
    ZM_WAIT_FOR(measure()->text() == QStringLiteral("Measure"), 60000);
    // The measurement's last report has been handled, and so has every
    // event it posted: a run still going would have moved on by now.
    ZM_WAIT_FOR(lastReport.seen, 60000);
    bool flushed = false;
    QTimer::singleShot(0, [&] { flushed = true; });
    ZM_WAIT_FOR(flushed, 5000);
    EXPECT_FALSE(run().active());
    EXPECT_EQ(controller().snapshot().requestedSetPoint, std::optional<double>(25.0));
    EXPECT_FALSE(run().table().rows()[1].measurementStarted);
    EXPECT_TRUE(measure()->isEnabled());
}

// The session asks the thermostat side whether it is in use: the box
// unticked with no signal and no refresh reaching anyone, the session
// already answers as the Properties window does.
TEST_F(SetPointSweepTest, TheSessionSeesTheThermostatInUseAsThePropertiesWindowDoesWithoutRefresh) {
    open("S1=25\n");
    const RunSession& session = windows->mainWindow->runSession();
    ASSERT_TRUE(session.thermostatInUse());
    auto* box = windows->propertiesWindow->findChild<QGroupBox*>(QStringLiteral("enableBox"));
    ASSERT_NE(box, nullptr);
    {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    EXPECT_FALSE(windows->propertiesWindow->thermostatInUse());
    EXPECT_FALSE(session.thermostatInUse());
    {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
    EXPECT_TRUE(session.thermostatInUse());
}

TEST_F(SetPointSweepTest, SwitchingFromTheFanToTheHeaterTakesTheThermostatOutOfUse) {
    open("S1=25\n");
    ASSERT_TRUE(windows->setPointRunWindow->isVisible());
    windows->mainWindow->limits().toolsMenu().toolItems[1]->trigger();  // "Heater"
    EXPECT_FALSE(windows->setPointRunWindow->isVisible());
    EXPECT_FALSE(windows->propertiesWindow->enabledTicked());
    EXPECT_FALSE(windows->propertiesWindow->thermostatInUse());
    EXPECT_FALSE(windows->mainWindow->runSession().thermostatInUse());
    ZM_WAIT_FOR(!binding->thermostat()->snapshot().open, 5000);  // closed on the controller's thread
    // Measure is the ordinary one again.
    QTest::mouseClick(measure(), Qt::LeftButton);
    EXPECT_FALSE(run().active());
    EXPECT_EQ(measure()->text(), QStringLiteral("Cancel Measure"));
    ZM_WAIT_FOR(measure()->text() == QStringLiteral("Measure"), 60000);
}

TEST(ThermostatRefreshTest, OneSecondShortenedByTheTimeScaleWithinTwentyMillisecondsAndOneSecond) {
    struct Case {
        double timeScale;
        int ms;
    };
    for (const Case c : {Case{1.0, 1000}, Case{25.0, 40}, Case{3.0, 333}, Case{50.0, 20}, Case{200.0, 20},
                         Case{0.5, 1000}, Case{0.0, 1000}, Case{-4.0, 1000}})
        EXPECT_EQ(thermostatRefreshMs(c.timeScale), c.ms) << "time scale " << c.timeScale;
}

}  // namespace
}  // namespace zm::app
