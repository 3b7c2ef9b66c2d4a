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
#include <QTableWidget>

#include "app/history/HistoryWindow.h"
#include "app/history/MainHistory.h"
#include "app/history/StatisticsMenu.h"
#include "app/main/MainWindow.h"
#include "app/main/MainWindowLayout.h"
#include "app/printing/PrintPreviewWindow.h"

namespace zm::app {

namespace {

// "Print" goes before "Comment" and "Add to History", as the menu is laid out.
QAction* itemAfterPrint(QMenu* menu) {
    for (const char* name : {"Comment1", "AddtoHistory1"})
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

}  // namespace

StatisticsTexts statisticsGridTexts(const QTableWidget& grid) {
    StatisticsTexts texts;
    for (int r = 0; r < static_cast<int>(texts.size()); ++r)
        for (int c = 0; c < static_cast<int>(texts[r].size()); ++c)
            if (const QTableWidgetItem* item = grid.item(r + 1, c)) texts[r][c] = item->text();
    return texts;
}

PrintMenu::PrintMenu(const MainFormMenus& menus, MainHistory& history, HistoryWindow& form,
                     PrintPreviewWindow& preview, std::function<QStringList()> commentLines, QMainWindow* window)
    : QObject(window),
      history_(history),
      form_(form),
      preview_(preview),
      commentLines_(std::move(commentLines)),
      printStatistics_(menus.printStatistics),
      window_(window) {
    QMenu* menu = menus.history;
    QAction* before = itemAfterPrint(menu);
    print_ = new QAction(QStringLiteral("Print"), menu);
    print_->setObjectName(QStringLiteral("Print1"));
    printSetup_ = new QAction(QStringLiteral("Print Setup"), menu);
    printSetup_->setObjectName(QStringLiteral("PrintSetup1"));
    printSetup_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    printSetup_->setVisible(false);
    menu->insertAction(before, print_);
    menu->insertAction(before, printSetup_);
    // A hidden item's shortcut does nothing in Qt: the window keeps it.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), window);
    shortcut->setObjectName(QStringLiteral("PrintSetupShortcut"));
    connect(shortcut, &QShortcut::activated, this, &PrintMenu::showPreview);
    connect(print_, &QAction::triggered, this, &PrintMenu::print);
    connect(printSetup_, &QAction::triggered, this, &PrintMenu::showPreview);
}

HistoryPrintout PrintMenu::printout() const {
    HistoryPrintout out;
    if (commentLines_) out.comment = commentLines_();
    if (printStatistics_ && printStatistics_->isChecked()) out.statistics = statisticsGridTexts(*form_.statisticGrid());
    return out;
}

void PrintMenu::print() {
    const HistoryPrintout out = printout();
    if (commentBytes(out.comment) > kLongestComment) {
        QMessageBox::warning(window_, QApplication::applicationName(),
                             QStringLiteral("The comment is longer than %1 KB, more than a printed history can carry: "
                                            "shorten it to print.")
                                 .arg(kLongestComment / 1024));
        return;
    }
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const auto path = chooseFileToSave(window_, QString::fromLatin1(kPdfFileFilter), QStringLiteral("pdf"));
        if (!path) return;
        const Outcome outcome = printHistoryToPdf(QString::fromStdString(*path), history_.table(), out);
        if (!outcome.ok)
            QMessageBox::warning(window_, QApplication::applicationName(), QString::fromStdString(outcome.error));
    } else {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, window_);
        if (dialog.exec() != QDialog::Accepted) return;
        PrintState state;
        if (!printHistory(printer, history_.table(), out, state))
            QMessageBox::warning(window_, QApplication::applicationName(), QStringLiteral("The printer could not be used."));
    }
    preview_.restartPages();
}

void PrintMenu::showPreview() {
    preview_.show();
    preview_.raise();
    preview_.activateWindow();
}

void mountHistoryPrinting(MainWindow& mainWindow, HistoryWindow& form, PrintPreviewWindow& preview,
                          std::function<QStringList()> commentLines) {
    new PrintMenu(mainWindow.menus(), mainWindow.history(), form, preview, std::move(commentLines), &mainWindow);
    new StatisticsMenu(mainWindow.menus(), form, &mainWindow, QCoreApplication::applicationDirPath());
}

}  // namespace zm::app
