#pragma once
// The history's "Print" item (menu "&History") and the hidden "Print Setup"
// whose Ctrl+S opens the print preview. Print asks for the printer with the
// print dialog; where no printer is installed it asks for a PDF file
// instead, so a history can be printed on any machine.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "render/HistoryDocument.h"

class QAction;
class QMainWindow;

namespace zm::app {

struct MainFormMenus;
class HistoryWindow;
class MainHistory;
class MainWindow;
class PrintPreviewWindow;

inline constexpr const char* kPdfFileFilter = "PDF file (*.pdf)";

class PrintMenu : public QObject {
    Q_OBJECT
public:
    // "Print" and "Print Setup" go into the history menu before `before`
    // (at its end when null). `commentLines` gives the comment window's
    // text, line by line.
    PrintMenu(const MainFormMenus& menus, QAction* before, MainHistory& history, PrintPreviewWindow& preview,
              std::function<QStringList()> commentLines, QMainWindow* window);

    QAction* printAction() const { return print_; }
    QAction* printSetupAction() const { return printSetup_; }
    // What a print puts on paper now: the comment and, with "Print
    // Statistics" checked, the history's statistics; fails when those
    // cannot be computed.
    Result<render::HistoryPrintout> printout() const;

public slots:
    void print();
    void showPreview();

private:
    MainHistory& history_;
    PrintPreviewWindow& preview_;
    std::function<QStringList()> commentLines_;
    QAction* printStatistics_;
    QMainWindow* window_;
    QAction* print_;
    QAction* printSetup_;
};

// Mounts "Print", "Print Setup" (before `printPlace` of the history menu)
// and the statistics commands (Options items and the hidden "DB") on the
// main window.
void mountHistoryPrinting(MainWindow& mainWindow, QAction* printPlace, HistoryWindow& form, PrintPreviewWindow& preview,
                          std::function<QStringList()> commentLines);

}  // namespace zm::app
