#include "app/results/ResultsMenu.h"

#include <memory>

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "app/main/MainWindow.h"
#include "app/results/ResultsWindow.h"
#include "results/ResultsPlaces.h"
#include "settings/AppSettings.h"

namespace zm::app {

QAction* mountResultsWindow(MainWindow& mainWindow, const std::string& userFolder, NumberFormat numberFormat) {
    QAction* item = mainWindow.menus().history->addAction(QStringLiteral("Results"));
    item->setObjectName(QStringLiteral("openResultsWindow"));
    // The lab's server when Parameters.ini names one, as the tools read it.
    const std::string server = settings::configuredResultsServer(userFolder);
    const std::string path = resultsDatabasePath(userFolder);
    // The window lives as long as the main window; it is its own top-level
    // window, closed with the main window like the other windows.
    auto window = std::make_shared<QPointer<ResultsWindow>>();
    QObject::connect(item, &QAction::triggered, &mainWindow, [&mainWindow, window, server, path, numberFormat] {
        if (!*window) {
            *window = new ResultsWindow(server.empty() ? sqliteOpener(path) : serverOpener(server), numberFormat, &mainWindow);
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
