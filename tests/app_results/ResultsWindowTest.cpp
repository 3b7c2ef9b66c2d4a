// The Results window over a real SQLite file: it lists what a filter
// selects, reads its rows a page at a time, draws the chosen figure with
// the runs' limits and mean, shows the statistics, exports the rows, opens
// a row's run, and names the reason when the database cannot be read.
#include <gtest/gtest.h>

#include <future>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/WaitFor.h"
#include "app/main/AppWindows.h"
#include "app/results/ModuleTableModel.h"
#include "app/results/ResultsMenu.h"
#include "app/results/ResultsWindow.h"
#include "results/ResultsPlaces.h"
#include "app/results/RunDialog.h"
#include "app/results/TrendChart.h"
#include "common/Clock.h"
#include "device/sim/SimulatedBackend.h"
#include "results/SampleRuns.h"
#include "results/SqliteResultsStore.h"
#include "support/ResultsWindowDriver.h"

namespace zm::app {
namespace {

constexpr int kWaitMs = 20000;

// Two runs of type A (batch LOT-17, limits R 1.7..1.9) and one of type B
// (batch LOT-18, limits R 1.6..2.0), ten modules each; channel 3 fails.
class ResultsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QString::fromLatin1(kResultsDatabaseFileName)).toStdString();
        auto store = SqliteResultsStore::open(path_);
        ASSERT_TRUE(store.ok()) << store.error();
        runs_ = {test::sampleRun("2026-12-01T08:00:00Z", "A"), test::sampleRun("2026-12-02T08:00:00Z", "A"),
                 test::sampleRun("2026-12-03T08:00:00Z", "B")};
        runs_[2].batch = "LOT-18";
        runs_[2].limits = {{kQuantityR, 1.6, 2.0}};
        for (int ch = 0; ch < 10; ++ch) {
            runs_[2].modules[static_cast<std::size_t>(ch)].serial = "TB900-" + std::to_string(ch);
            runs_[1].modules[static_cast<std::size_t>(ch)].resistanceAtReference = 1.8 + 0.01 * ch;
        }
        for (const StoredRun& run : runs_) ASSERT_TRUE(store.value()->store(run).ok());
    }

    std::unique_ptr<ResultsWindow> openWindow() {
        auto window = std::make_unique<ResultsWindow>(sqliteOpener(path_), NumberFormat::invariant());
        window->show();
        return window;
    }

    // Searches with the fields as they are and waits for every answer.
    static void searchAndWait(ResultsWindow& window) {
        window.search();
        ZM_WAIT_FOR(window.jobsOnTheirWay() == 0, kWaitMs);
    }

    QTemporaryDir folder_;
    std::string path_;
    std::vector<StoredRun> runs_;
};

TEST_F(ResultsWindowTest, ListsTheDatabaseAndAFilterNarrowsIt) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    searchAndWait(*window);
    EXPECT_EQ(ui.model().rowCount(), 30);
    EXPECT_EQ(ui.statusText(), QStringLiteral("30 modules"));

    struct Case {
        const char* name;
        std::function<void(const ResultsWindowDriver&)> set;
        int rows;
    };
    const Case cases[] = {
        {"type", [](const ResultsWindowDriver& w) { w.typeFilter()->setText(QStringLiteral("B")); }, 10},
        {"batch", [](const ResultsWindowDriver& w) { w.batchFilter()->setText(QStringLiteral("LOT-17")); }, 20},
        {"serial exact", [](const ResultsWindowDriver& w) { w.serialFilter()->setText(QStringLiteral("TB900-4")); }, 1},
        {"serial prefix", [](const ResultsWindowDriver& w) { w.serialFilter()->setText(QStringLiteral("TB900-*")); }, 10},
        {"since", [](const ResultsWindowDriver& w) { w.sinceFilter()->setText(QStringLiteral("2026-12-02")); }, 20},
        {"until a date takes its day", [](const ResultsWindowDriver& w) { w.untilFilter()->setText(QStringLiteral("2026-12-02")); }, 20},
        {"until a time", [](const ResultsWindowDriver& w) { w.untilFilter()->setText(QStringLiteral("2026-12-01T07:00:00Z")); }, 0},
        {"failed only", [](const ResultsWindowDriver& w) { w.failedOnly()->setChecked(true); }, 3},
        {"type and failed", [](const ResultsWindowDriver& w) {
             w.typeFilter()->setText(QStringLiteral("A"));
             w.failedOnly()->setChecked(true);
         }, 2},
    };
    for (const Case& c : cases) {
        for (QLineEdit* edit : ui.textFilters()) edit->clear();
        ui.failedOnly()->setChecked(false);
        c.set(ui);
        searchAndWait(*window);
        EXPECT_EQ(ui.model().rowCount(), c.rows) << c.name;
    }
}

TEST_F(ResultsWindowTest, RowsAreReadFromTheDatabaseWhenShown) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    searchAndWait(*window);
    ASSERT_EQ(ui.model().rowCount(), 30);
    ModuleTableModel& model = ui.model();
    // The view asks for the rows it shows; they arrive from the database.
    ZM_WAIT_FOR(model.moduleAt(0) != nullptr && model.pagesOnTheirWay() == 0, kWaitMs);
    const ModuleListing* first = model.moduleAt(0);
    EXPECT_EQ(first->runId, runs_[2].id) << "newest run first";
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), QStringLiteral("TB900-0"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2026-12-03 08:00:00"));
    EXPECT_EQ(model.data(model.index(2, 10), Qt::DisplayRole).toString(), QStringLiteral("FAIL"));
    EXPECT_EQ(model.data(model.index(19, 6), Qt::DisplayRole).toString(), QStringLiteral("1.890"));

    // A new search drops the old rows until its own arrive.
    ui.typeFilter()->setText(QStringLiteral("A"));
    window->search();
    EXPECT_EQ(model.moduleAt(0), nullptr);
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0 && model.moduleAt(0) != nullptr, kWaitMs);
    EXPECT_EQ(model.moduleAt(0)->runId, runs_[1].id);
}

// The window never waits for the database: while the database is held
// shut the search returns at once and says so; the rows come when it opens.
TEST_F(ResultsWindowTest, TheWindowDoesNotWaitForTheDatabase) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    const ResultsDatabase::Opener real = sqliteOpener(path_);
    // Were the search to wait for the database on this thread, the gate
    // would never open here: after a while the opener gives up, and the
    // search would then have ended before the checks below.
    ResultsWindow window(
        [opened, real]() -> Result<std::unique_ptr<ResultsStore>> {
            if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                return Result<std::unique_ptr<ResultsStore>>::failure("the gate never opened");
            return real();
        },
        NumberFormat::invariant());
    window.show();
    const ResultsWindowDriver ui(window);
    window.search();
    QTest::qWait(50);  // events run; the database still has not opened
    EXPECT_EQ(ui.statusText(), QStringLiteral("Searching..."));
    EXPECT_EQ(ui.model().rowCount(), 0);
    EXPECT_GT(window.jobsOnTheirWay(), 0);
    gate.set_value();
    ZM_WAIT_FOR(window.jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(ui.model().rowCount(), 30);
}

// Rows are read a page at a time as the view reaches them: a row far below
// the screen is not read until the table scrolls to it.
TEST_F(ResultsWindowTest, RowsFarBelowAreReadWhenTheTableScrollsToThem) {
    {
        auto store = SqliteResultsStore::open(path_);
        ASSERT_TRUE(store.ok());
        for (int day = 1; day <= 30; ++day) {
            char started[32];
            std::snprintf(started, sizeof started, "2026-10-%02dT08:00:00Z", day);
            ASSERT_TRUE(store.value()->store(test::sampleRun(started, "C")).ok());
        }
    }
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    window->resize(900, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    searchAndWait(*window);
    ModuleTableModel& model = ui.model();
    ASSERT_EQ(model.rowCount(), 330);
    ZM_WAIT_FOR(model.moduleAt(0) != nullptr && model.pagesOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(model.moduleAt(320), nullptr) << "the last page has not been read";
    ui.moduleTable()->scrollToBottom();
    ZM_WAIT_FOR(model.moduleAt(329) != nullptr, kWaitMs);
    EXPECT_EQ(model.moduleAt(329)->coolerType, "C");
    EXPECT_EQ(model.moduleAt(329)->channel, 10);
    EXPECT_EQ(model.moduleAt(329)->startedUtc, "2026-10-01T08:00:00Z") << "the oldest run last";
}

TEST_F(ResultsWindowTest, TheTrendShowsTheFilteredFigureWithTheLimitsInForceAndTheMean) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    ui.typeFilter()->setText(QStringLiteral("A"));
    searchAndWait(*window);
    const TrendSeries& r = ui.trendChart()->series();
    EXPECT_EQ(r.quantity, kQuantityR);
    ASSERT_EQ(r.points.size(), 20u);
    double sum = 0;
    for (const StoredRun* run : {&runs_[0], &runs_[1]})
        for (const StoredModule& m : run->modules) sum += *m.resistanceAtReference;
    ASSERT_TRUE(r.mean.has_value());
    EXPECT_NEAR(*r.mean, sum / 20, 1e-12);
    EXPECT_EQ(r.lower, 1.7);
    EXPECT_EQ(r.upper, 1.9);
    EXPECT_EQ(r.points.back().value, *runs_[1].modules[9].resistanceAtReference) << "oldest first";

    // All three runs: their R limits differ, so no limit lines.
    ui.typeFilter()->clear();
    searchAndWait(*window);
    EXPECT_EQ(ui.trendChart()->series().points.size(), 30u);
    EXPECT_TRUE(ui.trendChart()->series().limitsDiffer);
    EXPECT_FALSE(ui.trendChart()->series().lower.has_value());

    // Another figure: the runs of type A agree on a lower Z limit alone.
    ui.typeFilter()->setText(QStringLiteral("A"));
    searchAndWait(*window);
    ui.trendFigure()->setCurrentText(QString::fromLatin1(kQuantityZ));
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    const TrendSeries& z = ui.trendChart()->series();
    EXPECT_EQ(z.quantity, kQuantityZ);
    EXPECT_EQ(z.lower, 2.5);
    EXPECT_FALSE(z.upper.has_value());
    EXPECT_NEAR(*z.mean, 2.6, 1e-12);
}

TEST_F(ResultsWindowTest, StatisticsAreThoseOfTheFilteredModules) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    ui.typeFilter()->setText(QStringLiteral("B"));
    searchAndWait(*window);
    const std::string text = ui.statisticsView()->toPlainText().toStdString();
    EXPECT_NE(text.find("B: 10 modules, yield 90.0 %"), std::string::npos) << text;
    EXPECT_EQ(text.find("A:"), std::string::npos) << text;
    EXPECT_NE(text.find("Cpk"), std::string::npos) << text;
}

TEST_F(ResultsWindowTest, ExportWritesTheFilteredRows) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    ui.typeFilter()->setText(QStringLiteral("B"));
    searchAndWait(*window);
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("b.csv"));
    window->exportTo(csv, ExportFormat::Csv);
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(ui.statusText(), QStringLiteral("10 modules written to ") + csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("started,run,bench,type,batch,channel,serial")));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(lines[i].contains(QStringLiteral(",B,LOT-18,%1,TB900-%2,").arg(i).arg(i - 1))) << lines[i].toStdString();
    }

    const QString xlsx = out.filePath(QStringLiteral("b.xlsx"));
    window->exportTo(xlsx, ExportFormat::Excel);
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(ui.statusText(), QStringLiteral("10 modules written to ") + xlsx);
    QFile book(xlsx);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(2), QByteArray("PK"));

    // A write that fails is shown with its reason.
    const QString nowhere = out.filePath(QStringLiteral("missing/b.csv"));
    window->exportTo(nowhere, ExportFormat::Csv);
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_TRUE(ui.statusText().startsWith(QStringLiteral("The export failed: "))) << ui.statusText().toStdString();
    EXPECT_TRUE(ui.statusText().contains(nowhere)) << ui.statusText().toStdString();
}

TEST_F(ResultsWindowTest, DoubleClickOnARowShowsItsRun) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ui.typeFilter()->setText(QStringLiteral("B"));
    searchAndWait(*window);
    QTableView* table = ui.moduleTable();
    ZM_WAIT_FOR(ui.model().moduleAt(3) != nullptr, kWaitMs);
    const QRect cell = table->visualRect(ui.model().index(3, 1));
    ASSERT_TRUE(cell.isValid());
    // A double-click is a click and then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ZM_WAIT_FOR(ui.runDialog()->isVisible(), kWaitMs);
    const RunDialog& dialog = *ui.runDialog();
    EXPECT_EQ(dialog.run().id, runs_[2].id);
    ASSERT_EQ(ui.runModules()->rowCount(), 10);
    EXPECT_EQ(ui.runModules()->item(4, 1)->text(), QStringLiteral("TB900-4"));
    const QString settings = ui.runSettingsText();
    EXPECT_TRUE(settings.contains(QStringLiteral("LOT-18")));
    EXPECT_TRUE(settings.contains(QStringLiteral("50 mA")));
    EXPECT_TRUE(settings.contains(QString::fromStdString(runs_[2].coolerRecord)));
    EXPECT_TRUE(settings.contains(QStringLiteral("R 1.600 .. 2.000"))) << settings.toStdString();
}

TEST_F(ResultsWindowTest, ADatabaseThatCannotBeReadShowsItsReason) {
    QFile file(QString::fromStdString(path_));
    ASSERT_TRUE(file.remove());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    searchAndWait(*window);
    EXPECT_EQ(ui.model().rowCount(), 0);
    EXPECT_TRUE(ui.statusText().contains(QString::fromStdString(path_))) << ui.statusText().toStdString();
    EXPECT_TRUE(ui.statusText().contains(QStringLiteral("not a results database"))) << ui.statusText().toStdString();
    EXPECT_TRUE(ui.trendChart()->message().contains(QStringLiteral("not a results database")));
    EXPECT_EQ(QFile(QString::fromStdString(path_)).size(), 4096) << "the file is left as it is";
}

TEST_F(ResultsWindowTest, ADateThatIsNoDateIsNamedAndNothingIsSearched) {
    auto window = openWindow();
    const ResultsWindowDriver ui(*window);
    searchAndWait(*window);
    ui.sinceFilter()->setText(QStringLiteral("13.12.2026"));
    window->search();
    EXPECT_EQ(window->jobsOnTheirWay(), 0);
    EXPECT_TRUE(ui.statusText().contains(QStringLiteral("\"13.12.2026\" is no date"))) << ui.statusText().toStdString();
    EXPECT_EQ(ui.model().rowCount(), 30) << "the last search's rows stay";
}

// Clicks History → "Results" in the program's main window; the window it
// opened, or null.
ResultsWindow* openedFromTheHistoryMenu(AppWindows& windows) {
    for (QAction* action : windows.mainWindow->menus().history->actions()) {
        if (action->text() != QStringLiteral("Results")) continue;
        action->trigger();
        return windows.mainWindow->findChild<ResultsWindow*>();
    }
    return nullptr;
}

TEST_F(ResultsWindowTest, HistoryResultsOpensTheWindowOnTheUserFoldersDatabase) {
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);  // no instrument
    AppWindows windows = AppWindows::create(
        AppContext{backend, &clock, NumberFormat::invariant(), folder_.path().toStdString(), 10.0});
    ResultsWindow* window = openedFromTheHistoryMenu(windows);
    ASSERT_NE(window, nullptr);
    const ResultsWindowDriver ui(*window);
    EXPECT_TRUE(window->isVisible());
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(ui.model().rowCount(), 30);
    windows.mainWindow->close();
    EXPECT_FALSE(window->isVisible());
}

// With the lab's server named in Parameters.ini the window reads the server,
// not the bench's file: a server that does not answer is named.
TEST_F(ResultsWindowTest, HistoryResultsReadsTheLabServerParametersIniNames) {
    {
        QFile ini(folder_.filePath(QStringLiteral("Parameters.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Port 1 on the loopback: nothing listens there.
        ini.write("[General]\nResultsDatabase=postgresql://zmeter@127.0.0.1:1/zmeter?connect_timeout=2\n");
    }
    ScaledClock clock(10.0);
    auto backend = std::make_shared<device::SimulatedBackend>(clock);  // no instrument
    AppWindows windows = AppWindows::create(
        AppContext{backend, &clock, NumberFormat::invariant(), folder_.path().toStdString(), 10.0});
    ResultsWindow* window = openedFromTheHistoryMenu(windows);
    ASSERT_NE(window, nullptr);
    const ResultsWindowDriver ui(*window);
    ZM_WAIT_FOR(window->jobsOnTheirWay() == 0, kWaitMs);
    EXPECT_EQ(ui.model().rowCount(), 0) << "the bench's own 30 rows are not the server's";
    EXPECT_TRUE(ui.statusText().contains(QStringLiteral("127.0.0.1"))) << ui.statusText().toStdString();
    windows.mainWindow->close();
}

}  // namespace
}  // namespace zm::app
