// The Results window as a real X server draws it, over a database of three
// months of runs of two cooler types, with the trend of Z: results-window.png
// in $ZM_SCREENSHOT_DIR (else a "screenshots" folder beside the program).
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "app/WaitFor.h"
#include "app/main/AppWindows.h"
#include "app/results/ModuleTableModel.h"
#include "app/results/ResultsWindow.h"
#include "app/results/TrendChart.h"
#include "results/SampleRuns.h"
#include "results/SqliteResultsStore.h"
#include "support/ResultsWindowDriver.h"
#include "support/Screenshots.h"

using namespace zm;
using namespace zm::app;

TEST(ResultsScreenshot, WindowWithTheTrendOfZ) {
    // Uses the program's own look, so the picture matches what the program shows.
    applyVisualStyle(*qApp);
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("results.sqlite")).toStdString();
    {
        auto store = SqliteResultsStore::open(path);
        ASSERT_TRUE(store.ok()) << store.error();
        // Two runs a day for 90 days; Z drifts up a little over the weeks.
        for (int day = 0; day < 90; ++day) {
            for (int shift = 0; shift < 2; ++shift) {
                char started[32];
                std::snprintf(started, sizeof started, "2026-%02d-%02dT%02d:15:00Z", 9 + day / 30, 1 + day % 30, 8 + 6 * shift);
                StoredRun run = test::sampleRun(started, "TEC1-12706 40x40");
                // The batch moves on every ten days; for example, day 45 gives 17 + 4, which is
                // "LOT-21".
                run.batch = "LOT-" + std::to_string(17 + day / 10);
                run.limits = {{kQuantityR, 1.70, 1.90}, {kQuantityZ, 2.45, 2.85}};
                for (StoredModule& m : run.modules) {
                    // n is distinct for each run and channel: day 1, shift 1, channel 3 gives (2 +
                    // 1) * 10 + 3 = 33, and so the serial "TB127-100033".
                    const int n = (day * 2 + shift) * 10 + m.channel;
                    // The sine term stays within ±0.08 and the cosine term within ±0.04, so wobble
                    // stays within ±0.12.
                    const double wobble = std::sin(n * 0.7) * 0.08 + std::cos(n * 0.13) * 0.04;
                    m.serial = "TB127-" + std::to_string(100000 + n);
                    // Day 0 gives Z between 2.46 and 2.70, and over 89 days the mean rises by
                    // about 0.107.
                    m.figureOfMerit.mean = 2.58 + day * 0.0012 + wobble;
                    // R stays between 1.764 and 1.836, inside the R limits of 1.70 to 1.90.
                    m.resistanceAtReference = 1.80 + wobble * 0.3;
                    const bool passed = *m.figureOfMerit.mean >= 2.45;
                    m.checks = {{kQuantityR, true}, {kQuantityZ, passed}};
                    m.passed = passed;
                }
                ASSERT_TRUE(store.value()->store(run).ok());
            }
        }
    }
    ResultsWindow window(sqliteOpener(path), NumberFormat::invariant());
    window.resize(1280, 820);
    window.move(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const ResultsWindowDriver ui(window);
    ui.typeFilter()->setText(QStringLiteral("TEC1-12706 40x40"));
    ui.trendFigure()->setCurrentText(QString::fromLatin1(kQuantityZ));
    window.search();
    // The picture is taken only after every job and page has arrived and the chart has points,
    // waiting up to 20 s.
    ZM_WAIT_FOR(window.jobsOnTheirWay() == 0 && ui.model().pagesOnTheirWay() == 0 &&
                    !ui.trendChart()->series().points.empty(),
                20000);
    // Leaves 200 ms of events for the last repaint before the grab.
    QTest::qWait(200);
    saveScreenshot(window.grab().toImage(), QStringLiteral("results-window"));
}
