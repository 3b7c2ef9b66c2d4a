// The program's windows as the application builds them: "Print" in the
// history menu prints the comment window's text above the history, Ctrl+S
// is kept for the preview, and the hidden "DB" command is in place.
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../app_history/ModalAnswer.h"
#include "../render/PdfText.h"
#include "../render/PrintTables.h"
#include "app/history/MainHistory.h"
#include "app/comments/CommentWindow.h"
#include "app/main/AppWindows.h"
#include "device/sim/SimulatedBackend.h"
#include "support/CommentWindowDriver.h"
#include "support/MainWindowDriver.h"

using namespace zm;
using namespace zm::app;

namespace {

// Print asks for a PDF file through a QFileDialog only when no printer is installed, so the test
// is skipped on machines that have one.
TEST(AppWiring, PrintTakesTheCommentWindowsTextAndThePreviewHasItsShortcut) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    auto backend = std::make_shared<device::SimulatedBackend>(Clock::system());  // no instrument
    QTemporaryDir folder;
    AppWindows windows =
        AppWindows::create(AppContext{backend, &Clock::system(), NumberFormat::invariant(), folder.path().toStdString()});
    MainWindow& main = *windows.mainWindow;
    const MainWindowDriver driver(main);
    // threeBlocks({2}) marks entry 2, and its resistance text must not appear on the printed page.
    main.history().table() = threeBlocks({2});

    // The comment text is typed into the comment window's memo, which Print reads at the moment it
    // is triggered.
    CommentWindowDriver(*windows.commentWindow)
        .memo()
        ->setPlainText(QStringLiteral("Lot 99 for the customer\n\nSecond comment line"));

    QAction* print = driver.historyMenu().printItem();
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    // The answer fires when the file dialog opens, picking the PDF path inside the temporary
    // folder and accepting it.
    ModalAnswer<QFileDialog> answer([&](QFileDialog& d) {
        d.selectFile(pdf);
        static_cast<QDialog&>(d).accept();
    });
    print->trigger();
    // Exactly one file dialog must appear; none would mean nothing was written, more would mean
    // Print asked twice.
    ASSERT_EQ(answer.shown(), 1);
    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages[0].find("Lot 99 for the customer"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Second comment line"), std::string::npos);
    EXPECT_EQ(pages[0].find(resistance(2)), std::string::npos);  // marked

    // Ctrl+S belongs to the preview, and the statistics plugin item stays hidden.
    EXPECT_EQ(driver.printPreviewShortcut()->key(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(driver.statisticsPluginItem()->isVisible());
    main.close();
}

}  // namespace
