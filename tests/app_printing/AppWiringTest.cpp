// The program's windows as the application builds them: "Print" in the
// history menu prints the comment window's text above the history, Ctrl+S
// is kept for the preview, and the hidden "DB" command is in place.
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../app_history/ModalAnswer.h"
#include "PdfText.h"
#include "PrintTables.h"
#include "app/history/MainHistory.h"
#include "app/main/AppWindows.h"
#include "device/sim/SimulatedBackend.h"

using namespace zm;
using namespace zm::app;

namespace {

QAction* findAction(const QList<QAction*>& actions, const char* name) {
    for (QAction* action : actions)
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

TEST(AppWiring, PrintTakesTheCommentWindowsTextAndThePreviewHasItsShortcut) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
    auto backend = std::make_shared<device::SimulatedBackend>(Clock::system());  // no instrument
    QTemporaryDir folder;
    AppWindows windows =
        AppWindows::create(AppContext{backend, &Clock::system(), NumberFormat::invariant(), folder.path().toStdString()});
    MainWindow& main = *windows.mainWindow;
    main.history().table() = threeBlocks({2});

    auto* memo = windows.commentWindow->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    memo->setPlainText(QStringLiteral("Lot 99 for the customer\n\nSecond comment line"));

    QAction* print = findAction(main.menus().history->actions(), "printHistory");
    ASSERT_NE(print, nullptr);
    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    ModalAnswer<QFileDialog> answer([&](QFileDialog& d) {
        d.selectFile(pdf);
        static_cast<QDialog&>(d).accept();
    });
    print->trigger();
    ASSERT_EQ(answer.shown(), 1);
    const std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages[0].find("Lot 99 for the customer"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Second comment line"), std::string::npos);
    EXPECT_EQ(pages[0].find(resistance(2)), std::string::npos);  // marked

    const auto* shortcut = main.findChild<QShortcut*>(QStringLiteral("printPreviewShortcut"));
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* db = findAction(main.menuBar()->actions(), "DB1");
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->isVisible());
    main.close();
}

}  // namespace
