// Prints the time and the peak resident memory of printing a 10,000-row
// history (500 blocks of 20 modules, with comment and statistics) into a
// PDF, and the time of one print preview page.
//
//   QT_QPA_PLATFORM=offscreen bench_app_print [ROWS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "render/HistoryDocument.h"
#include "app/printing/PrintPreviewWindow.h"
#include "history/HistoryTable.h"

namespace {

// A heading row opens each block of this many modules.
constexpr int kBlockModules = 20;

// Builds one heading row before every block of kBlockModules modules and one row per module;
// 10,000 modules give 500 heading rows and 10,000 module rows.
zm::HistoryTable history(int modules) {
    std::vector<zm::HistoryCells> rows;
    for (int m = 0; m < modules; ++m) {
        if (m % kBlockModules == 0)
            rows.push_back(zm::HistoryCells{"", "#TEC1-12706  Ambient T [C] = 22.5 Reference T [C]  = 25.0"});
        char r[16], z[16];
        // The resistance text cycles over 97 values from 1.500 to 1.596, and the Z text over 13
        // values from 2.40 to 2.52, so the rows are not all alike.
        std::snprintf(r, sizeof r, "%.3f", 1.5 + (m % 97) * 0.001);
        std::snprintf(z, sizeof z, "%.2f", 2.4 + (m % 13) * 0.01);
        rows.push_back(zm::HistoryCells{"", r, "70.10", "71.20", "70.65", "2.50", "2.60", z, "9.00", "9.10", "9.05",
                                        "OK", "1.00000"});
    }
    zm::HistoryTable table;
    table.replaceRows(std::move(rows));
    return table;
}

// On Linux ru_maxrss is the peak resident size in kilobytes; it never falls, so a later reading
// covers everything before it.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    // Only sets offscreen when the caller has not chosen a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 modules.
    const int modules = argc > 1 ? std::atoi(argv[1]) : 10000;
    const zm::HistoryTable table = history(modules);
    zm::render::HistoryPrintout printout;
    printout.comment = {QStringLiteral("Batch 17"), QStringLiteral("Operator: A. Smith")};
    const zm::Result<zm::render::StatisticsTexts> statistics = zm::render::statisticsTexts(table, zm::NumberFormat::invariant());
    if (!statistics) {
        std::fprintf(stderr, "no statistics: %s\n", statistics.error().c_str());
        return 1;
    }
    printout.statistics = statistics.value();

    // Peak so far, so the figure printed after the print shows how far printing raised it.
    const long before = peakResidentKb();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("history.pdf"));
    QElapsedTimer timer;
    timer.start();
    const zm::Outcome outcome = zm::render::printHistoryToPdf(pdf, table, printout);
    const double printMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!outcome.ok()) {
        std::fprintf(stderr, "print failed: %s\n", outcome.error().c_str());
        return 1;
    }
    std::printf("print %d data rows (%d table rows) to PDF: %.0f ms, %.1f MB file, peak RSS %.1f MB (%.1f MB before)\n",
                modules, table.rowCount() - 1, printMs, QFileInfo(pdf).size() / 1e6, peakResidentKb() / 1024.0,
                before / 1024.0);

    zm::app::PrintPreviewWindow preview(table);
    // Triggered outside the timing so the one-off preparation does not weigh on the mean.
    preview.nextPageAction()->trigger();  // the first page: fonts and the sheet made ready
    const int pages = 20;
    timer.restart();
    // Twenty further pages, timed together and divided by pages below.
    for (int i = 0; i < pages; ++i) preview.nextPageAction()->trigger();
    std::printf("preview page: %.2f ms (mean of %d pages)\n", static_cast<double>(timer.nsecsElapsed()) / 1e6 / pages,
                pages);
    return 0;
}
