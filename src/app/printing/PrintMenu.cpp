/*
 * Adds history printing to the history menu. A "Print" item sends the history table, the comment
 * and, optionally, the statistics to a printer, or to a PDF file when no printer exists. A hidden
 * "Print Setup" item and a window-owned Ctrl+S shortcut both open the print preview window.
 * `printout` gathers the comment lines from the given callback and, when the statistics item is
 * checked, the statistics texts. `print` refuses a comment over `kLongestComment` bytes before any
 * output is chosen. After each print or PDF attempt, the preview's pages are restarted.
 * `mountHistoryPrinting` creates this menu and the statistics menu, both with the main window as
 * their parent.
 */
#include "app/printing/PrintMenu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShortcut>

#include "app/history/HistoryWindow.h"
#include "app/history/MainHistory.h"
#include "app/history/StatisticsMenu.h"
#include "app/main/MainWindow.h"
#include "app/main/MainWindowLayout.h"
#include "app/printing/PrintPreviewWindow.h"

namespace zm::app {

// The main window is the QObject parent, so the menu is destroyed with it. `commentLines` may be
// empty, and the statistics action may be null.
PrintMenu::PrintMenu(const MainFormMenus& menus, QAction* before, MainHistory& history, PrintPreviewWindow& preview,
                     std::function<QStringList()> commentLines, QMainWindow* window)
    : QObject(window),
      history_(history),
      preview_(preview),
      commentLines_(std::move(commentLines)),
      printStatistics_(menus.printStatistics),
      window_(window) {
    QMenu* menu = menus.history;
    print_ = new QAction(QStringLiteral("Print"), menu);
    print_->setObjectName(QStringLiteral("printHistory"));
    printSetup_ = new QAction(QStringLiteral("Print Setup"), menu);
    printSetup_->setObjectName(QStringLiteral("showPrintPreview"));
    printSetup_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    printSetup_->setVisible(false);
    // Both items are placed before `before`, in this order.
    menu->insertAction(before, print_);
    menu->insertAction(before, printSetup_);
    // A hidden item's shortcut does nothing in Qt: the window keeps it.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), window);
    shortcut->setObjectName(QStringLiteral("printPreviewShortcut"));
    connect(shortcut, &QShortcut::activated, this, &PrintMenu::showPreview);
    connect(print_, &QAction::triggered, this, &PrintMenu::print);
    connect(printSetup_, &QAction::triggered, this, &PrintMenu::showPreview);
}

// A failure to compute the statistics fails the whole printout, so nothing is printed.
Result<render::HistoryPrintout> PrintMenu::printout() const {
    render::HistoryPrintout out;
    if (commentLines_) out.comment = commentLines_();
    if (printStatistics_ && printStatistics_->isChecked()) {
        // The history's own figures, whether or not the statistics grid
        // was brought up to date since the last addition.
        const Result<render::StatisticsTexts> statistics =
            render::statisticsTexts(history_.table(), history_.numberFormat());
        if (!statistics) return Result<render::HistoryPrintout>::failure(statistics.error());
        out.statistics = statistics.value();
    }
    return out;
}

void PrintMenu::print() {
    const Result<render::HistoryPrintout> made = printout();
    if (!made) {
        QMessageBox::warning(window_, QApplication::applicationName(), QString::fromStdString(made.error()));
        return;
    }
    const render::HistoryPrintout& out = made.value();
    // The comment is limited by its byte count. The message gives the limit in whole KB, which is
    // `kLongestComment` divided by 1024.
    if (render::commentBytes(out.comment) > render::kLongestComment) {
        QMessageBox::warning(window_, QApplication::applicationName(),
                             QStringLiteral("The comment is longer than %1 KB, more than a printed history can carry: "
                                            "shorten it to print.")
                                 .arg(render::kLongestComment / 1024));
        return;
    }
    // With no printer installed, the printout goes to a PDF file. Cancelling the file dialog
    // returns without restarting the preview's pages.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const auto path = chooseFileToSave(window_, QString::fromLatin1(kPdfFileFilter), QStringLiteral("pdf"));
        if (!path) return;
        const Outcome outcome = render::printHistoryToPdf(QString::fromStdString(*path), history_.table(), out);
        if (!outcome.ok())
            QMessageBox::warning(window_, QApplication::applicationName(), QString::fromStdString(outcome.error()));
    } else {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, window_);
        // A rejected print dialog returns before the preview's pages are restarted.
        if (dialog.exec() != QDialog::Accepted) return;
        render::PrintState state;
        if (!render::printHistory(printer, history_.table(), out, state))
            QMessageBox::warning(window_, QApplication::applicationName(), QStringLiteral("The printer could not be used."));
    }
    // Reached after any print or PDF attempt, whether it worked or not.
    preview_.restartPages();
}

void PrintMenu::showPreview() {
    preview_.show();
    preview_.raise();
    preview_.activateWindow();
}

// Nothing keeps the two menus created here, and the main window, as their parent, destroys them.
void mountHistoryPrinting(MainWindow& mainWindow, QAction* printPlace, HistoryWindow& form, PrintPreviewWindow& preview,
                          std::function<QStringList()> commentLines) {
    new PrintMenu(mainWindow.menus(), printPlace, mainWindow.history(), preview, std::move(commentLines), &mainWindow);
    new StatisticsMenu(mainWindow.menus(), form, &mainWindow, QCoreApplication::applicationDirPath());
}

}  // namespace zm::app
