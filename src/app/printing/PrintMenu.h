#pragma once
// The history's "Print" item (menu "&History") and the hidden "Print Setup"
// whose Ctrl+S opens the print preview. Print asks for the printer with the
// print dialog; where no printer is installed it asks for a PDF file
// instead, so a history can be printed on any machine.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/printing/HistoryDocument.h"

class QAction;
class QMainWindow;
class QTableWidget;

namespace zm::app {

struct MainFormMenus;
class HistoryWindow;
class MainHistory;
class MainWindow;
class PrintPreviewWindow;

inline constexpr const char* kPdfFileFilter = "PDF file (*.pdf)";

// The figures of the statistics grid as shown (empty cells stay empty).
StatisticsTexts statisticsGridTexts(const QTableWidget& grid);

class PrintMenu : public QObject {
    Q_OBJECT
public:
    // `commentLines` gives the comment window's text, line by line.
    PrintMenu(const MainFormMenus& menus, MainHistory& history, HistoryWindow& form, PrintPreviewWindow& preview,
              std::function<QStringList()> commentLines, QMainWindow* window);

    QAction* printAction() const { return print_; }
    QAction* printSetupAction() const { return printSetup_; }
    // What a print puts on paper now.
    HistoryPrintout printout() const;

public slots:
    void print();
    void showPreview();

private:
    MainHistory& history_;
    HistoryWindow& form_;
    PrintPreviewWindow& preview_;
    std::function<QStringList()> commentLines_;
    QAction* printStatistics_;
    QMainWindow* window_;
    QAction* print_;
    QAction* printSetup_;
};

// Mounts "Print", "Print Setup" and the statistics commands (Options
// items and the hidden "DB") on the main window.
void mountHistoryPrinting(MainWindow& mainWindow, HistoryWindow& form, PrintPreviewWindow& preview,
                          std::function<QStringList()> commentLines);

}  // namespace zm::app
