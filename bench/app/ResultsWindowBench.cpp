// Prints how long the Results window takes to show its first screen of a
// database of 1,000,000 module rows (100,000 runs of ten), with the resident
// memory then; how long a jump to the middle and to the end of the table
// takes to show its rows; when the trend chart and the statistics arrive;
// the peak resident memory; and how long a window takes to close while its
// statistics still run.
//
//   bench_app_results [RUNS]     (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sqlite3.h>
#include <string>

#include "app/results/ModuleTableModel.h"
#include "app/results/ResultsWindow.h"
#include "app/results/TrendChart.h"
#include "results/SqliteResultsStore.h"
#include "support/ResultsWindowDriver.h"

namespace {

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Fills the database in one transaction with SQL (the store writes one run
// per transaction, which would take minutes for 100,000 runs): a run every
// five minutes, twenty types, a batch per 50 runs, figures that vary.
bool fill(const std::string& path, int runs) {
    {
        auto created = zm::SqliteResultsStore::open(path);
        if (!created) {
            std::fprintf(stderr, "%s\n", created.error().c_str());
            return false;
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    const std::string sql = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < )sql" + std::to_string(runs) + R"sql()
INSERT INTO run (id, uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch, cooler_type,
                 cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms, reference_temperature,
                 ambient_temperature, correction_mode, end_state, end_text)
SELECT i + 1, 'run-' || i, strftime('%Y-%m-%dT%H:%M:%SZ', 1767225600 + i * 300, 'unixepoch'),
       strftime('%Y-%m-%dT%H:%M:%SZ', 1767225600 + i * 300 + 60, 'unixepoch'), 'bench-' || (i % 4),
       'D-Udivu Model: KT5310', '1.0', 'operator', 'LOT-' || (i / 50), 'TYPE-' || (i % 20), '', 'Single Stage', 'None',
       25, 10, 20, 25.0, 24.3, 'Default', -1, '' FROM n;
INSERT INTO run_limit (run_id, position, quantity, lower, upper) SELECT id, 0, 'R', 1.5, 2.1 FROM run;
INSERT INTO run_limit (run_id, position, quantity, lower, upper) SELECT id, 1, 'Z', 2.4, 2.9 FROM run;
WITH RECURSIVE c(ch) AS (SELECT 1 UNION ALL SELECT ch + 1 FROM c WHERE ch < 10)
INSERT INTO module (run_id, channel, serial, valid, r_measured, r_reference, dtmax_minus, dtmax_plus, dtmax_mean,
                    z_minus, z_plus, z_mean, tau_minus, tau_plus, tau_mean, passed, correction_coefficient)
SELECT r.id, c.ch, 'SN' || ((r.id - 1) * 10 + c.ch), 1,
       1.75 + ((r.id * 7 + c.ch * 13) % 100) / 1000.0, 1.74 + ((r.id * 7 + c.ch * 13) % 100) / 1000.0,
       66.0, 66.2, 66.1 + ((r.id * 7 + c.ch * 13) % 100) / 1000.0,
       2.6, 2.62, 2.61 + ((r.id * 7 + c.ch * 13) % 100) / 1000.0,
       9.0, 9.1, 9.05 + ((r.id * 3 + c.ch) % 50) / 100.0,
       CASE WHEN (r.id * 7 + c.ch * 13) % 100 < 90 THEN 1 ELSE 0 END, 1.04
FROM run r, c;
COMMIT;
)sql";
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "fill: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Runs the event loop until `done` holds; the milliseconds it took.
template <typename F>
double waitFor(F done, const QElapsedTimer& clock) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("results.sqlite")).toStdString();
    QElapsedTimer fillClock;
    fillClock.start();
    if (!fill(path, runs)) return 1;
    std::printf("database: %d runs, %d module rows, filled in %.1f s\n", runs, runs * 10,
                static_cast<double>(fillClock.elapsed()) / 1000.0);

    QApplication app(argc, argv);
    std::printf("before the window: resident %.1f MB\n", statusKb("VmRSS:") / 1024.0);
    QElapsedTimer clock;
    clock.start();
    zm::app::ResultsWindow window(zm::app::sqliteOpener(path), zm::NumberFormat::invariant());
    window.show();
    window.search();
    const zm::app::ResultsWindowDriver ui(window);
    zm::app::ModuleTableModel& model = ui.model();
    const double keys = waitFor([&] { return model.rowCount() > 0; }, clock);
    const double firstScreen = waitFor([&] { return model.moduleAt(0) && model.pagesOnTheirWay() == 0; }, clock);
    app.processEvents();
    std::printf("first screen of %d rows: keys in %.0f ms, rows shown in %.0f ms, resident %.1f MB\n", model.rowCount(),
                keys, firstScreen, statusKb("VmRSS:") / 1024.0);

    for (const auto& [name, row] : {std::pair{"middle", model.rowCount() / 2}, std::pair{"end", model.rowCount() - 1}}) {
        QElapsedTimer jump;
        jump.start();
        ui.moduleTable()->scrollTo(model.index(row, 0));
        app.processEvents();
        const double shown = waitFor([&, row = row] { return model.moduleAt(row) != nullptr && model.pagesOnTheirWay() == 0; }, jump);
        std::printf("jump to the %s (row %d): rows shown in %.1f ms\n", name, row + 1, shown);
    }

    const double trend = waitFor([&] { return !ui.trendChart()->series().points.empty(); }, clock);
    std::printf("trend chart of %zu values there after %.0f ms, resident %.1f MB\n",
                ui.trendChart()->series().points.size(), trend, statusKb("VmRSS:") / 1024.0);
    const double everything = waitFor([&] { return window.jobsOnTheirWay() == 0; }, clock);
    std::printf("statistics there after %.0f ms\n", everything);
    QElapsedTimer paint;
    paint.start();
    for (int i = 0; i < 10; ++i) ui.trendChart()->repaint();
    std::printf("trend chart paint of %zu values: %.1f ms each\n", ui.trendChart()->series().points.size(),
                static_cast<double>(paint.nsecsElapsed()) / 1e7);
    std::printf("resident now %.1f MB, peak %.1f MB\n", statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0);

    // Closing a window while its statistics still read every module.
    auto second = std::make_unique<zm::app::ResultsWindow>(zm::app::sqliteOpener(path), zm::NumberFormat::invariant());
    const zm::app::ResultsWindowDriver secondUi(*second);
    second->search();
    QElapsedTimer close;
    close.start();
    waitFor([&] { return !secondUi.trendChart()->series().points.empty(); }, close);
    close.restart();
    second.reset();
    std::printf("closing a window while its statistics run: %.1f ms\n", static_cast<double>(close.nsecsElapsed()) / 1e6);
    return 0;
}
