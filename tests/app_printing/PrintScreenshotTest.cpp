// Pictures for a reviewer, drawn by a real X server: the preview's first
// page (print-preview.png) and the first two pages of the printed PDF as
// pdftoppm draws them (print-page-1.png, print-page-2.png), written into
// the folder named by ZM_SCREENSHOT_DIR.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../render/PrintTables.h"
#include "render/HistoryDocument.h"
#include "app/printing/PrintPreviewWindow.h"

using namespace zm;
using namespace zm::app;
using namespace zm::render;

namespace {

// Returns an empty string when ZM_SCREENSHOT_DIR is unset, which makes the test skip; otherwise it
// creates the folder and any missing parents, so the saves below have somewhere to write.
QString screenshotFolder() {
    const QString folder = qEnvironmentVariable("ZM_SCREENSHOT_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    return folder;
}

HistoryPrintout samplePrintout(const HistoryTable& table) {
    HistoryPrintout printout;
    // Three comment lines with an empty one between them, so the printout carries a blank comment
    // line as well as text.
    printout.comment = {QStringLiteral("Batch 17 of 2026, coolers TEC1-12706"), QString(),
                        QStringLiteral("Operator: A. Smith")};
    // value() takes the statistics for granted; the test only works with a table whose statistics
    // can be computed.
    printout.statistics = statisticsTexts(table, NumberFormat::invariant()).value();
    return printout;
}

TEST(PrintScreenshot, PreviewAndPrintedPages) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "ZM_SCREENSHOT_DIR is not set";
    const HistoryTable table = threeBlocks({3, 10, 21, 40, 60});

    PrintPreviewWindow preview(table);
    // Clearing any maximized or full-screen state lets the 900 by 1000 size below take effect, so
    // the picture has a known size.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(900, 1000);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // The grab shows the preview after one next-page action; qWait lets 100 ms of events run so
    // the page is repainted before it is grabbed.
    preview.nextPageAction()->trigger();
    QTest::qWait(100);
    const QString previewPng = folder + QStringLiteral("/print-preview.png");
    ASSERT_TRUE(preview.grab().save(previewPng));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("history.pdf"));
    const Outcome outcome = printHistoryToPdf(pdf, table, samplePrintout(table));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    // Each pass renders one page at 100 dpi. Setting -f and -l to the same number limits pdftoppm
    // to that page, and -singlefile makes it write base + ".png" with no page suffix, which is the
    // name checked below.
    for (int page = 1; page <= 2; ++page) {
        const QString base = folder + QStringLiteral("/print-page-%1").arg(page);
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral(PDFTOPPM),
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                        QString::number(page), QStringLiteral("-l"), QString::number(page),
                        QStringLiteral("-singlefile"), pdf, base});
        // A pdftoppm that has not finished within 60 s fails the test instead of hanging it.
        ASSERT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".png")));
    }
}

}  // namespace
