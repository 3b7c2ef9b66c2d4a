#include "app/results/ResultsMenu.h"

#include <memory>

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "app/main/MainWindow.h"
#include "app/results/ResultsWindow.h"
#include "results/ResultsPlaces.h"

namespace zm::app {

QAction* mountResultsWindow(MainWindow& mainWindow, const std::string& userFolder, NumberFormat numberFormat) {
    QAction* item = mainWindow.menus().history->addAction(QStringLiteral("Results"));
    item->setObjectName(QStringLiteral("openResultsWindow"));
    const std::string path = resultsDatabasePath(userFolder);
    // The window lives as long as the main window; it is its own top-level
    // window, closed with the main window like the other windows.
    auto window = std::make_shared<QPointer<ResultsWindow>>();
    QObject::connect(item, &QAction::triggered, &mainWindow, [&mainWindow, window, path, numberFormat] {
        if (!*window) {
            *window = new ResultsWindow(sqliteOpener(path), numberFormat, &mainWindow);
            (*window)->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        (*window)->show();
        (*window)->raise();
        (*window)->activateWindow();
        (*window)->search();
    });
    QObject::connect(&mainWindow, &MainWindow::closing, &mainWindow, [window] {
        if (*window) (*window)->close();
    });
    return item;
}

}  // namespace zm::app
