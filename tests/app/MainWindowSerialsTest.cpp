// The main window's module identity and its results database: the serials
// typed beside the grid, the batch and operator, "Clear Serials After Run",
// and each run stored into "results.sqlite" of the user folder off the
// user-interface thread, or queued when the database cannot take it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "WaitFor.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "limits/LimitsTabModel.h"
#include "limits/PassFailMask.h"
#include "app/main/MainWindow.h"
#include "app/main/RunArchive.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"
#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "recording/BenchFacts.h"
#include "results/SqliteResultsStore.h"
#include "settings/IniFile.h"
#include "support/MainWindowDriver.h"
#include "support/SimulatedMainWindowTest.h"

using namespace zm;
using namespace zm::app;
using device::ZMeterSimulator;

namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr int kAbsentChannel = 6;  // channel 7

std::vector<ModuleListing> storedModules(const QString& folder) {
    auto store = SqliteResultsStore::open((folder + QStringLiteral("/results.sqlite")).toStdString());
    EXPECT_TRUE(store) << store.error();
    if (!store) return {};
    auto listed = store.value()->listModules(ModuleFilter{});
    EXPECT_TRUE(listed) << listed.error();
    return listed ? listed.value() : std::vector<ModuleListing>{};
}

}  // namespace

class MainWindowSerialsTest : public SimulatedMainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(useUserFolder(QStringLiteral("zm-app-serials-")));
        fillChannels();
        ZMeterSimulator::Module absent;
        absent.connection = ZMeterSimulator::Connection::Open;
        model->setModule(kAbsentChannel, absent);
        backend->attach(model);
    }
    void open() {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(waitUntilConnected());
    }
    void close() { closeWindow(); }
    QLineEdit* serial(int channel) const { return w().serials->edit(channel); }
    // One run to its end, and its write to the database or the queue.
    void measure(bool resistanceOnly) {
        form->menus().resistanceMode->setChecked(resistanceOnly);
        w().curEdit->setValue(10);
        w().measuringTimeEdit->setValue(2);
        w().timeStepEdit->setValue(20);
        form->onMeasureClicked();
        ASSERT_EQ(w().measureBtn->text(), QStringLiteral("Cancel Measure"));
        ZM_WAIT_FOR(w().measureBtn->text() == QStringLiteral("Measure"), kRunTimeoutMs);
        form->archive().waitUntilWritten();
    }
    std::vector<std::string> queuedFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(folder + QStringLiteral("/results-queue")).entryList(QDir::Files))
            names.push_back(name.toStdString());
        return names;
    }
};

TEST_F(MainWindowSerialsTest, TheWindowStoresItsRunWithSerialsBatchAndOperator) {
    open();
    serial(0)->setText(QStringLiteral("TB127-000981"));
    serial(2)->setText(QStringLiteral("  TB127-000983 "));  // a scanner's spaces are dropped
    w().batchEdit->setText(QStringLiteral("LOT-17"));
    w().operatorEdit->setText(QStringLiteral("Anna"));
    limits::LimitsTabModel& checks = driver->limits().model();
    checks.setLimit(limits::Check::Resistance, limits::Bound::Min, 1.0);
    checks.setLimit(limits::Check::Resistance, limits::Bound::Max, 1.85);
    checks.setBoxChecked(limits::Check::Resistance, true);
    measure(false);

    const std::vector<ModuleListing> modules = storedModules(folder);
    ASSERT_EQ(modules.size(), 9u);  // one row per present channel
    auto store = SqliteResultsStore::open((folder + QStringLiteral("/results.sqlite")).toStdString());
    ASSERT_TRUE(store);
    const auto run = store.value()->findRun(modules.front().runId);
    ASSERT_TRUE(run && run.value());
    const StoredRun& stored = *run.value();
    EXPECT_EQ(stored.batch, std::optional<std::string>("LOT-17"));
    EXPECT_EQ(stored.operatorName, "Anna");
    EXPECT_EQ(stored.endState, static_cast<int>(RunCommand::Finished));
    EXPECT_EQ(stored.currentMilliamperes, 10);
    EXPECT_EQ(stored.measuringTimeSeconds, 2);
    EXPECT_TRUE(stored.ambientTemperature.has_value());
    EXPECT_FALSE(stored.instrument.empty());
    ASSERT_EQ(stored.limits.size(), 1u);
    EXPECT_EQ(stored.limits[0], (LimitInForce{kQuantityR, 1.0, 1.85}));
    ASSERT_EQ(stored.modules.size(), 9u);
    const limits::PassFailMask mask = w().grid->passFailMask();
    for (const StoredModule& m : stored.modules) {
        SCOPED_TRACE(m.channel);
        // The verdict the grid and the lamps show.
        EXPECT_EQ(m.passed, std::optional<bool>(!limits::hasFailed(mask, m.channel - 1)));
        EXPECT_NE(m.channel, kAbsentChannel + 1);
        EXPECT_TRUE(m.valid);
        EXPECT_TRUE(m.figureOfMerit.mean.has_value());
        EXPECT_TRUE(m.fitMinus.residual.has_value());
        const std::optional<std::string> expected =
            m.channel == 1 ? std::optional<std::string>("TB127-000981")
                           : m.channel == 3 ? std::optional<std::string>("TB127-000983") : std::nullopt;
        EXPECT_EQ(m.serial, expected);
    }
    EXPECT_EQ(stored.modules.front().passed, std::optional<bool>(true));
    EXPECT_EQ(stored.modules.back().passed, std::optional<bool>(false));
    EXPECT_TRUE(queuedFiles().empty());
    EXPECT_TRUE(driver->panes().results->text().isEmpty());
}

// With the option on, a stored run empties every serial, so none is carried
// onto the next module; with it off they stay for the next run. A run that
// stored nothing leaves them in either case.
TEST_F(MainWindowSerialsTest, SerialsAreClearedAfterAStoredRunOnlyWithTheOption) {
    open();
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        form->menus().clearSerialsAfterRun->setChecked(clear);
        serial(0)->setText(QStringLiteral("A-1"));
        serial(9)->setText(QStringLiteral("A-10"));
        measure(true);
        EXPECT_EQ(serial(0)->text(), clear ? QString() : QStringLiteral("A-1"));
        EXPECT_EQ(serial(9)->text(), clear ? QString() : QStringLiteral("A-10"));
    }
    EXPECT_EQ(storedModules(folder).size(), 18u);

    // No module on any channel: nothing measured, nothing stored, serials
    // kept.
    ZMeterSimulator::Module absent;
    absent.connection = ZMeterSimulator::Connection::Open;
    for (int ch = 0; ch < 10; ++ch) model->setModule(ch, absent);
    form->menus().clearSerialsAfterRun->setChecked(true);
    serial(1)->setText(QStringLiteral("B-2"));
    measure(true);
    EXPECT_EQ(serial(1)->text(), QStringLiteral("B-2"));
    EXPECT_EQ(storedModules(folder).size(), 18u);
}

// A scanner types the code and Enter: the focus goes to the next channel
// with a module, passing over the one the last run found empty.
TEST_F(MainWindowSerialsTest, EnterPassesOverTheChannelWithoutAModule) {
    open();
    measure(true);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    serial(5)->setFocus();
    QTest::keyClicks(serial(5), QStringLiteral("S-6"));
    QTest::keyClick(serial(5), Qt::Key_Return);
    EXPECT_TRUE(serial(kAbsentChannel + 1)->hasFocus());
    EXPECT_EQ(serial(5)->text(), QStringLiteral("S-6"));
}

TEST_F(MainWindowSerialsTest, BatchAndOperatorComeBackAfterARestartAndTheOperatorStartsAsTheLoginName) {
    open();
    EXPECT_EQ(w().operatorEdit->text().toStdString(), loginName());
    EXPECT_TRUE(w().batchEdit->text().isEmpty());
    EXPECT_TRUE(form->menus().clearSerialsAfterRun->isChecked());
    w().batchEdit->setText(QStringLiteral("LOT;18 = x"));
    w().operatorEdit->setText(QStringLiteral("Jan Novak"));
    form->menus().clearSerialsAfterRun->setChecked(false);
    close();
    const IniDocument doc = IniFile((folder + QStringLiteral("/Parameters.ini")).toStdString()).load();
    EXPECT_EQ(doc.value("General", "Batch"), std::optional<std::string>("LOT;18 = x"));
    EXPECT_EQ(doc.value("General", "Operator"), std::optional<std::string>("Jan Novak"));
    EXPECT_EQ(doc.value("General", "ClearSerialsAfterRun"), std::optional<std::string>("0"));

    open();
    EXPECT_EQ(w().batchEdit->text(), QStringLiteral("LOT;18 = x"));
    EXPECT_EQ(w().operatorEdit->text(), QStringLiteral("Jan Novak"));
    EXPECT_FALSE(form->menus().clearSerialsAfterRun->isChecked());
}

// A file in the database's place that is not a results database: the run
// waits in the queue, the status bar says so, and the file is left as it
// was. Once the file is gone the next start writes the queue.
TEST_F(MainWindowSerialsTest, ADatabaseThatCannotBeWrittenKeepsTheRunQueuedAndTheStatusBarSaysSo) {
    const QString database = folder + QStringLiteral("/results.sqlite");
    const QByteArray foreign("not a results database, but someone's notes\n");
    {
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    open();
    serial(0)->setText(QStringLiteral("Q-1"));
    measure(true);
    EXPECT_EQ(queuedFiles().size(), 1u);
    EXPECT_TRUE(driver->panes().results->text().contains(QStringLiteral("1 run(s) wait in the queue")))
        << driver->panes().results->text().toStdString();
    EXPECT_TRUE(driver->panes().results->text().contains(database)) << driver->panes().results->text().toStdString();
    {
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), foreign);
    }
    close();

    ASSERT_TRUE(QFile::remove(database));
    open();
    form->archive().waitUntilWritten();
    EXPECT_TRUE(queuedFiles().empty());
    const std::vector<ModuleListing> modules = storedModules(folder);
    ASSERT_EQ(modules.size(), 9u);
    EXPECT_EQ(modules.front().serial, std::optional<std::string>("Q-1"));
}

// A lab server named in Parameters.ini that does not answer: the run is in
// the bench's database at once, waits in the server's outbox, and the status
// bar says so with the reason; closing keeps it for the next start.
TEST_F(MainWindowSerialsTest, RunsWaitingForTheLabServerAreCountedInTheStatusBarAndKept) {
    {
        QFile ini(folder + QStringLiteral("/Parameters.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Port 1 on the loopback: nothing listens, so the connection is refused.
        ini.write("[General]\nResultsDatabase=postgresql://zmeter@127.0.0.1:1/zmeter?connect_timeout=2\n");
    }
    open();
    serial(0)->setText(QStringLiteral("LAB-1"));
    measure(true);
    EXPECT_EQ(storedModules(folder).size(), 9u);
    const QString outbox = folder + QStringLiteral("/server-outbox");
    EXPECT_EQ(QDir(outbox).entryList(QDir::Files).size(), 1);
    QLabel* pane = driver->panes().results;
    EXPECT_TRUE(pane->text().contains(QStringLiteral("Results: 1 waiting for server"))) << pane->text().toStdString();
    // The reason comes once the background send has failed.
    ZM_WAIT_FOR(pane->toolTip().contains(QStringLiteral("refused"), Qt::CaseInsensitive), kRunTimeoutMs);
    close();
    EXPECT_EQ(QDir(outbox).entryList(QDir::Files).size(), 1);
}
